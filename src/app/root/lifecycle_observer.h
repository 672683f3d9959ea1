#pragma once

#include "core/utils/lebens_phase.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

class QWidget;

namespace tolvek {

class Clock;

/// Follows the lifecycle: flushes the sync data and the programme-guide store when the application leaves the
/// foreground or closes, takes the interface down and then notes the clean end when it closes, and on a return to the foreground (the first one,
/// then at most once in 5 minutes) fetches newer sync data, polls for remote configuration and checks for
/// unread support messages.
class SyncLifecycleObserver : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 kRueckkehrAbstandUs = 300'000'000;

    explicit SyncLifecycleObserver(Clock *clock = nullptr, QObject *parent = nullptr);

    /// The program's observer, which screens follow: the one made last while it lives, else null.
    static SyncLifecycleObserver *aktiv();

    /// Derives the phases from Qt's application state, the window's minimised state and the end of the
    /// event loop.
    void beobachte(QWidget *window);

    /// What goes at the end before anything else: the interface, whose players and screens release the display's
    /// keep-awake through the host's channels while those still exist. Only after it is the clean end noted; the
    /// channels count as gone from then on.
    void setAbbau(std::function<void()> abbau) { m_abbau = std::move(abbau); }

    /// Handles one change of phase.
    void phase(LebensPhase neu);
    std::optional<LebensPhase> letztePhase() const { return m_phase; }

signals:
    /// A new phase, after this observer has handled it.
    void phaseGeaendert(tolvek::LebensPhase phase);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Clock &clock() const;

    Clock *m_clock;
    QPointer<QWidget> m_window;
    std::optional<LebensPhase> m_phase;
    std::optional<qint64> m_letzteRueckkehrUs;
    std::function<void()> m_abbau;
};

} // namespace tolvek
