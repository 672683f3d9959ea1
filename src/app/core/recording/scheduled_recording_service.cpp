/*
 * Keeps planned recordings in a JSON file and turns them into running tasks when their time comes.
 * init() and schedule() fill the list, scharfMachen() sets a start timer or begins at once, and
 * beginnen() obtains the task from the recording service, sets the stop timer and takes the entry
 * out. Being in the list is what keeps a start valid: cancel() removes the entry, and a start
 * still under way then stops its task. init() has to come first, because saves write nothing until
 * it has set the file path.
 */
#include "core/recording/scheduled_recording_service.h"

#include "core/config/app_settings.h"
#include "core/diagnostics/crash_log.h"
#include "core/recording/recording_service.h"
#include "core/recording/scheduled_recordings_file.h"
#include "core/utils/app_paths.h"
#include "core/utils/clock.h"
#include "core/utils/detached_task.h"
#include "core/utils/mask.h"
#include "core/utils/safe_file.h"
#include "core/utils/scheduler.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace tolvek {

namespace {

const QString kVorbei = QStringLiteral("Die Sendung ist schon vorbei.");
const QString kOhneAdresse = QStringLiteral("Für diesen Sender ist keine Adresse bekannt.");
const QString kNichtGespeichert = QStringLiteral("Der Aufnahmeplan ließ sich nicht speichern.");
const QString kStartFehler = QStringLiteral("Die Aufnahme ließ sich nicht starten.");

// Any JSON array counts as readable, even an empty one or one whose elements are all unusable.
bool lesbar(const QString &text)
{
    return schedulefile::read(text).has_value();
}

QString aufnahmeTitel(const ScheduledRecording &entry)
{
    return entry.channelName.isEmpty() ? entry.title : entry.channelName + QStringLiteral(" - ") + entry.title;
}

} // namespace

ScheduledRecordingService::ScheduledRecordingService() : ScheduledRecordingService(Umgebung{}) {}

// Both are held as references, so a clock or scheduler passed in must outlive the service.
ScheduledRecordingService::ScheduledRecordingService(Umgebung umgebung)
    : m_clock(umgebung.clock ? *umgebung.clock : Clock::system()),
      m_scheduler(umgebung.scheduler ? *umgebung.scheduler : Scheduler::system())
{}

// Suspended coroutines hold their own copy of this pointer, so they can still read the flag once
// the members are gone.
ScheduledRecordingService::~ScheduledRecordingService()
{
    *m_lebt = false;
}

QCoro::Task<> ScheduledRecordingService::init()
{
    if (m_initStarted)
        co_return;
    m_initStarted = true;
    const std::shared_ptr<bool> lebt = m_lebt;
    const QString dir = AppPaths::supportDir();
    if (dir.isEmpty())
        co_return;
    const QString file = dir + QLatin1Char('/') + kFileName;
    QCoro::Task<SafeRead> reading = readSafe(file, lesbar);
    const SafeRead read = co_await reading;
    if (!*lebt)
        co_return;
    m_file = file;
    m_setAside = read.damaged;
    if (!read.content)
        co_return;
    QFuture<std::optional<QList<ScheduledRecording>>> parsing = QtConcurrent::run(&schedulefile::read, *read.content);
    const std::optional<QList<ScheduledRecording>> taken = co_await parsing;
    if (!*lebt)
        co_return;
    if (!taken) {
        m_setAside = true;
        co_return;
    }
    Geheimfach &fach = Geheimfach::instance();
    co_await fach.oeffnen();
    QList<ScheduledRecording> kept;
    for (ScheduledRecording entry : *taken) {
        // Only older files hold plain addresses: a sealed one was given to this service and stays the channel's own,
        // even when an M3U list names its channel by an Xtream live address.
        if (!schedulefile::aufStreamIdUmstellen(entry) || entry.end <= m_clock.now())
            continue;
        QCoro::Task<SealedValue> opening = fach.openStored(entry.streamUrl.text());
        entry.streamUrl = co_await opening;
        kept.append(std::move(entry));
    }
    if (!*lebt)
        co_return;
    // New ids must lie above the loaded ones, or two entries could share timers and a task. An id
    // that is not a base 36 number converts to 0 and changes nothing.
    for (const ScheduledRecording &entry : std::as_const(kept))
        m_lastIdMicros = std::max(m_lastIdMicros, entry.id.toLongLong(nullptr, 36));
    // The list is set before arming, because beginnen() stops the task of an entry it cannot find
    // there. The loop runs over `kept`, since a start may already change the list.
    scheduled.set(kept);
    for (const ScheduledRecording &entry : std::as_const(kept))
        scharfMachen(entry);
    (void)co_await speichern();
}

RecordingTask *ScheduledRecordingService::runningTask(const QString &id) const
{
    // A recording that ended by itself stays in the map until its stop timer fires, hence the
    // check of its state. An unknown id gives a null pointer.
    RecordingTask *task = m_laufend.value(id).data();
    return task && task->isRunning() ? task : nullptr;
}

QString ScheduledRecordingService::neueId()
{
    // Stays unique when two calls share a microsecond or the clock is set back: with 1000 as the
    // last number and a clock at 1000, the next is 1001, written "rt".
    const qint64 micros = std::max(m_clock.nowMicros(), m_lastIdMicros + 1);
    m_lastIdMicros = micros;
    return QString::number(micros, 36);
}

QCoro::Task<RecordingOutcome> ScheduledRecordingService::schedule(QString channelName, qint64 streamId,
                                                                  QString streamUrl, QString title, QDateTime start,
                                                                  QDateTime end)
{
    const std::shared_ptr<bool> lebt = m_lebt;
    const QDateTime jetzt = m_clock.now();
    if (end <= jetzt)
        co_return RecordingOutcome::failed(kVorbei);
    // An Xtream channel's address is built from the access of the day it begins: the password may change before.
    const bool xtream = streamId > 0 && AppSettings::instance().sourceKind == SourceKind::xtream;
    ScheduledRecording entry{neueId(), channelName, streamId, xtream ? QString() : streamUrl, title, start, end};
    if (entry.aufgeloesteUrl().isEmpty())
        co_return RecordingOutcome::failed(kOhneAdresse);
    // Stored before anything is armed or started, so a failed save only has to take the entry out
    // again.
    QList<ScheduledRecording> list = scheduled.value();
    list.append(entry);
    scheduled.set(std::move(list));
    const bool gespeichert = co_await speichern();
    if (!*lebt)
        co_return RecordingOutcome::failed(kStartFehler);
    if (!gespeichert) {
        entfernen(entry.id);
        co_return RecordingOutcome::failed(kNichtGespeichert);
    }
    // The clock is read again because saving takes time: a start that lay just ahead at the call
    // may have passed, and then the recording begins directly.
    if (start > m_clock.now()) {
        scharfMachen(entry);
        co_return RecordingOutcome::armed();
    }
    QCoro::Task<RecordingOutcome> beginning = beginnen(entry);
    RecordingOutcome outcome = co_await beginning;
    co_return outcome;
}

QCoro::Task<bool> ScheduledRecordingService::cancel(QString id)
{
    // Timers already handed to the scheduler still fire, but find their number gone and do
    // nothing. A start that is still waiting for its task has none in the map yet; removing the
    // entry from the list makes beginnen() stop it.
    m_startWecker.remove(id);
    m_stopWecker.remove(id);
    const QPointer<RecordingTask> task = m_laufend.take(id);
    if (task)
        task->stop();
    entfernen(id);
    const bool gespeichert = co_await speichern();
    co_return gespeichert;
}

void ScheduledRecordingService::scharfMachen(const ScheduledRecording &entry)
{
    const QDateTime jetzt = m_clock.now();
    if (entry.end <= jetzt)
        return;
    if (entry.start <= jetzt) {
        startDetached(imHintergrundBeginnen(entry));
        return;
    }
    const QString id = entry.id;
    // Only the id is captured, and the entry is looked up when the timer fires. It is then passed
    // by value, as beginnen() removes the listed one while still using its own.
    stellen(m_startWecker, id, entry.start, [this, id] {
        const auto it = std::find_if(scheduled.value().cbegin(), scheduled.value().cend(),
                                     [&](const ScheduledRecording &e) { return e.id == id; });
        if (it != scheduled.value().cend())
            startDetached(imHintergrundBeginnen(*it));
    });
}

QCoro::Task<> ScheduledRecordingService::imHintergrundBeginnen(ScheduledRecording entry)
{
    QCoro::Task<RecordingOutcome> beginning = beginnen(std::move(entry));
    (void)co_await beginning;
}

QCoro::Task<RecordingOutcome> ScheduledRecordingService::beginnen(ScheduledRecording entry)
{
    const std::shared_ptr<bool> lebt = m_lebt;
    m_startWecker.remove(entry.id);
    const QString titel = aufnahmeTitel(entry);
    const QString url = entry.aufgeloesteUrl();
    // Preset to the missing address, so that an empty address takes the same failure path below as
    // a refused start.
    RecordingStart start{nullptr, kOhneAdresse, RecordingFailure::noAddress};
    if (!url.isEmpty()) {
        QCoro::Task<RecordingStart> starting = RecordingService::instance().startLiveRecording(url, titel, entry.end);
        start = co_await starting;
    }
    if (!*lebt)
        co_return RecordingOutcome::failed(kStartFehler);
    // The list is searched again because cancel() may have run while the start was awaited.
    const bool geplant = std::any_of(scheduled.value().cbegin(), scheduled.value().cend(),
                                     [&](const ScheduledRecording &e) { return e.id == entry.id; });
    RecordingOutcome outcome;
    if (start.task && !geplant) {
        // Cancelled while the recording was being set up.
        start.task->stop();
        outcome = RecordingOutcome::failed(kStartFehler);
    } else if (start.task) {
        QPointer<RecordingTask> task = start.task;
        m_laufend.insert(entry.id, task);
        const QString id = entry.id;
        // Both maps give up the id here. stop() leaves a task alone that has already ended, and a
        // deleted one has become null in the QPointer.
        stellen(m_stopWecker, id, entry.end, [this, id] {
            m_stopWecker.remove(id);
            if (const QPointer<RecordingTask> laufend = m_laufend.take(id))
                laufend->stop();
        });
        outcome = RecordingOutcome::started(start.task);
    } else {
        const QString grund = start.fehler.isEmpty() ? kStartFehler : start.fehler;
        CrashLog::note(QStringLiteral("AUFNAHME Start fehlgeschlagen: %1")
                           .arg(maskiereZugangsdaten(grund, AppSettings::instance().adressenVerdeckt())));
        RecordingService::instance().registerFailedStart(
            titel, grund, start.failure == RecordingFailure::none ? RecordingFailure::notStarted : start.failure);
        outcome = RecordingOutcome::failed(grund);
    }
    // The entry goes whatever the outcome, so a failed start is not tried again at the next
    // launch. The outcome stands even if this save fails.
    entfernen(entry.id);
    (void)co_await speichern();
    co_return outcome;
}

void ScheduledRecordingService::stellen(Wecker &wecker, const QString &id, const QDateTime &ziel,
                                        std::function<void()> dann)
{
    // Setting a timer again for the same id overwrites the number, which disables the earlier one.
    // Numbers begin at 1, so the 0 that a lookup gives for a removed id matches no timer.
    const quint64 nummer = ++m_weckerNummer;
    wecker.insert(id, nummer);
    warten(wecker, id, nummer, ziel, std::move(dann));
}

void ScheduledRecordingService::warten(Wecker &wecker, QString id, quint64 nummer, QDateTime ziel,
                                       std::function<void()> dann)
{
    // A target 150 seconds ahead is reached in steps of 60, 60 and 30 seconds; one already past
    // gives 0 instead of a negative delay. `wecker` is captured by reference, so it must be a
    // member map and not a local.
    const qint64 rest = std::clamp<qint64>(m_clock.now().msecsTo(ziel), 0, kWeckSchrittMs);
    m_scheduler.nachMs(rest, this, [this, &wecker, id, nummer, ziel, dann] {
        if (wecker.value(id) != nummer)
            return;
        if (m_clock.now() >= ziel)
            dann();
        else
            warten(wecker, id, nummer, ziel, dann);
    });
}

void ScheduledRecordingService::entfernen(const QString &id)
{
    QList<ScheduledRecording> list = scheduled.value();
    list.removeIf([&](const ScheduledRecording &e) { return e.id == id; });
    scheduled.set(std::move(list));
}

QCoro::Task<bool> ScheduledRecordingService::speichern()
{
    // Without a path the schedule lives in memory only, and that counts as saved.
    if (m_file.isEmpty())
        co_return true;
    const std::shared_ptr<bool> lebt = m_lebt;
    const std::shared_ptr<AsyncMutex> saving = m_saving;
    std::optional<QCoro::Task<bool>> queued;
    {
        // Saves queue their file work in the order of the lock, each with the schedule as it is then: the file
        // ends with the newest state however the sealing of overlapping saves interleaves.
        const AsyncMutex::Guard guard = co_await saving->lock();
        if (!*lebt)
            co_return false;
        Geheimfach &fach = Geheimfach::instance();
        co_await fach.oeffnen();
        if (!*lebt)
            co_return false;
        // Sealing works on a copy: the list in memory keeps the addresses that recordings are
        // started with.
        QList<ScheduledRecording> sealed = scheduled.value();
        for (ScheduledRecording &entry : sealed) {
            if (entry.streamUrl.isEmpty() && entry.streamUrl.unopened().isEmpty())
                continue;
            QCoro::Task<QString> sealing = fach.sealForStorage(entry.streamUrl);
            entry.streamUrl = co_await sealing;
        }
        if (!*lebt)
            co_return false;
        if (m_setAside) {
            m_setAside = false;
            QCoro::Task<bool> settingAside = setAsideSafe(m_file, m_clock.now());
            (void)co_await settingAside;
        }
        queued = writeSafe(m_file, schedulefile::write(sealed));
    }
    // Awaited after the lock is released, so the next save can already seal while this one is
    // being written.
    const bool gespeichert = co_await std::move(*queued);
    co_return gespeichert;
}

} // namespace tolvek
