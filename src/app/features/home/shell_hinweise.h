#pragma once

#include "core/update/update_info.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QSet>

namespace tolvek {

class Clock;
class HomeShell;
class UpdateService;

/// What the home shell announces by itself: a new message of support (the support notice) after the shell's
/// first frame, on every return of the application to the foreground and on every report of the unread counter;
/// an available update through the update prompts (the optional one at once for a higher version code, else at most
/// every 24 hours; the mandatory dialog once at a time, also when a mandatory run starts elsewhere), after the
/// support notice on the first frame and on every change; and, once per version code in the life of the shell, that
/// an update waits for this device's turn; after the first frame, last, the film-metadata hint.
class ShellHinweise : public QObject
{
public:
    static constexpr qint64 kWarteMs = 8000;
    static constexpr qint64 kFrageAbstandMicros = 86'400'000'000;

    ShellHinweise(HomeShell *shell, UpdateService &update, Clock &clock);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void supportHinweis();
    void updateWartet();
    void updateVerfuegbar();
    QCoro::Task<> fragen(UpdateInfo eintrag);
    QCoro::Task<> pflicht();

    HomeShell *m_shell;
    UpdateService &m_update;
    Clock &m_clock;
    QSet<qint64> m_angesagt;
    qint64 m_letzteFrageMicros = 0;
    qint64 m_letzteFrageVersion = 0;
    bool m_fragt = false;
    bool m_pflichtOffen = false;
    bool m_gezeigt = false;
};

} // namespace tolvek
