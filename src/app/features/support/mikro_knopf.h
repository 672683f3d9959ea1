#pragma once

#include "core/support/sprach_anhang.h"
#include "core/utils/clock.h"
#include "core/utils/scheduler.h"
#include "core/utils/single_shot.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;

namespace tolvek {

class RunderKnopf;
class SprachAufnahme;

/// Sends a voice message; true when it was taken.
using StimmAktion = std::function<QCoro::Task<bool>(SprachAnhang)>;

/// The microphone button of the chat's input bar. Pressed, it records a voice message: a red dot, the time so far
/// (redrawn every second) and a stop button; stopping, or 60 seconds, hands the recording to the voice action.
/// Too short a recording, no microphone and a refused message each get a short notice. A recording that runs when
/// the button goes away is thrown away.
class MikroKnopf : public QWidget
{
    Q_OBJECT
public:
    static constexpr qint64 kAnzeigeMs = 1000;

    MikroKnopf(StimmAktion aktion, QWidget *parent = nullptr, Clock &clock = Clock::system(),
               Scheduler &scheduler = Scheduler::system());
    ~MikroKnopf() override;

    bool nimmtAuf() const { return bool(m_aufnahme); }
    bool beschaeftigt() const { return m_beschaeftigt; }
    /// The elapsed time shown while recording.
    QString zeitText() const;

    /// Starts a recording.
    void starten();
    /// Ends the recording and sends it; only while recording and not busy.
    QCoro::Task<> stoppen();

private:
    void zeigen();
    void takt();

    StimmAktion m_aktion;
    Clock &m_clock;
    Scheduler &m_scheduler;
    SingleShot m_anzeige;
    std::shared_ptr<SprachAufnahme> m_aufnahme;
    bool m_beschaeftigt = false;
    RunderKnopf *m_mikroKnopf;
    QWidget *m_aufnahmeZeile;
    QLabel *m_zeit;
    RunderKnopf *m_stop;
};

} // namespace tolvek
