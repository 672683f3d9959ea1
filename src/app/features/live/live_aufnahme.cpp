/*
 * Starts a recording through `ScheduledRecordingService` and follows its task through a weak
 * pointer, so the task may end or vanish on its own. After `starten`, a stop goes through
 * `beenden` first, and through `kurzeBeenden` when the recording is still too short.
 */
#include "features/live/live_aufnahme.h"

#include "core/config/app_settings.h"
#include "core/recording/scheduled_recording_service.h"
#include "core/utils/clock.h"
#include "core/utils/mask.h"

namespace tolvek {

LiveAufnahme::LiveAufnahme(Clock &clock, QObject *parent) : QObject(parent), m_clock(clock) {}

bool LiveAufnahme::nimmtAuf() const
{
    return m_recording && m_recording->isRunning();
}

QCoro::Task<LiveAufnahme::Start> LiveAufnahme::starten(LiveChannel kanal, std::optional<EpgEntry> laufend,
                                                       std::optional<int> minuten, QString standardTitel,
                                                       QString ohneGrund)
{
    const QDateTime jetzt = m_clock.now();
    const QString titel = laufend ? laufend->title : standardTitel;
    // Given minutes win over the programme's end: 30 minutes end 1,800 seconds from now. With
    // neither, the end is the start itself.
    const QDateTime ende = minuten ? jetzt.addSecs(qint64(*minuten) * 60) : laufend ? laufend->end() : jetzt;
    QPointer<LiveAufnahme> self(this);
    // Made before it is awaited: g++ 12 destroys temporaries inside a co_await expression twice.
    QCoro::Task<RecordingOutcome> planen = ScheduledRecordingService::instance().schedule(
        kanal.name(), kanal.streamId(), kanal.url(), titel, jetzt, ende);
    const RecordingOutcome ausgang = co_await planen;
    // The player may have closed while the service was asked. No member may be touched then, and a
    // recording that started runs on without it.
    if (!self)
        co_return Start{ende, std::nullopt};
    RecordingTask *task = ausgang.kind == RecordingOutcome::Kind::started ? ausgang.task : nullptr;
    // The progress of a task followed before is cut off while its connection is still known; the
    // new one overwrites it.
    disconnect(m_fortschritt);
    m_recording = task;
    if (task)
        m_fortschritt = connect(task, &RecordingTask::progressChanged, this, &LiveAufnahme::geaendert);
    emit geaendert();
    if (task)
        co_return Start{ende, std::nullopt};
    if (ausgang.kind == RecordingOutcome::Kind::notAvailable)
        co_return Start{ende, QString(), true};
    // Nothing records now: the start failed, or the service only armed it. The reason may quote the stream
    // address with the access data.
    const QString fehler = ausgang.reason.isEmpty() ? ohneGrund : ausgang.reason;
    co_return Start{ende, maskiereZugangsdaten(fehler, AppSettings::instance().adressenVerdeckt())};
}

std::optional<QString> LiveAufnahme::beenden()
{
    // None can mean that nothing records or that the recording is too young; `nimmtAuf()` tells
    // which. At 59 seconds it runs on, at 60 it is stopped.
    if (!nimmtAuf() || m_recording->start().secsTo(m_clock.now()) < kKurzeAufnahmeSek)
        return std::nullopt;
    // Read before `loslassen` clears the pointer.
    const QString pfad = m_recording->path();
    m_recording->stop();
    loslassen();
    return pfad;
}

// Does not check the length itself; the caller comes here after `beenden` gave none.
void LiveAufnahme::kurzeBeenden(bool loeschen)
{
    if (m_recording) {
        if (loeschen)
            m_recording->stopAndDelete();
        else
            m_recording->stop();
    }
    loslassen();
}

// Only stops following the task; stopping it is up to the callers.
void LiveAufnahme::loslassen()
{
    disconnect(m_fortschritt);
    m_recording = nullptr;
    emit geaendert();
}

} // namespace tolvek
