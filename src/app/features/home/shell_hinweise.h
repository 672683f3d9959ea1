#pragma once

#include <QObject>
#include <QSet>

namespace tolvek {

class HomeShell;
class UpdateService;

/// What the home shell announces by itself: a new message of support (the support notice) after the shell's
/// first frame, on every return of the application to the foreground and on every report of the unread counter;
/// and, once per version code in the life of the shell, that an update waits for this device's turn.
class ShellHinweise : public QObject
{
public:
    static constexpr qint64 kWarteMs = 8000;

    ShellHinweise(HomeShell *shell, UpdateService &update);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void supportHinweis();
    void updateWartet();

    HomeShell *m_shell;
    UpdateService &m_update;
    QSet<qint64> m_angesagt;
    bool m_gezeigt = false;
};

} // namespace tolvek
