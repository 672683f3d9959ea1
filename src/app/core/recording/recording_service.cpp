/*
 * Records live streams and downloads films and episodes, each as a task that the screens can
 * follow. A start chooses a free path, reserves it, writes the index entry and only then makes the
 * task. A live task gets its own loop of sections that reconnects after a break, while downloads
 * go into one queue that a single coroutine works through. The service can be destroyed while
 * these coroutines are suspended, so they hold a copy of `m_lebt` and test it after waiting,
 * before they touch members again.
 */
#include "core/recording/recording_service.h"

#include "core/config/app_settings.h"
#include "core/diagnostics/crash_log.h"
#include "core/net/cancel_token.h"
#include "core/net/http_client.h"
#include "core/profiles/profile_manager.h"
#include "core/recording/download_kontingent.h"
#include "core/recording/download_transfer.h"
#include "core/recording/recording_names.h"
#include "core/utils/app_paths.h"
#include "core/utils/clock.h"
#include "core/utils/detached_task.h"
#include "core/utils/scheduler.h"
#include "core/xtream/adress_wahl.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkRequest>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <climits>

namespace tolvek {

namespace {

// The pause between the end of one live section and the next connection attempt.
constexpr qint64 kNeuVersuchMs = 3000;
// Counts breaks in a row during which the file did not grow. The error text in `liveLaufen` spells
// this number out, so the two have to change together.
constexpr int kAbbruecheOhneDaten = 5;

const QString kFolderName = QStringLiteral("IPTV-Aufnahmen");
const QString kOrdnerFehler = QStringLiteral("Der Aufnahmeordner ließ sich nicht anlegen.");
const QString kIndexFehler = QStringLiteral("Das Verzeichnis der Aufnahmen ließ sich nicht schreiben.");

/// The size of `path` on disk; `sonst` when it is not there.
qint64 groesseOder(const QString &path, qint64 sonst)
{
    // A new QFileInfo for each call, because one object caches what it has read. `sonst` lets a
    // caller tell a missing file from an empty one.
    const QFileInfo info(path);
    return info.exists() ? info.size() : sonst;
}

QString aktivesProfil()
{
    return ProfileManager::instance().activeId();
}

/// The GET of a task's stream into `datei`, on the provider address selected now; a connection silent for
/// `stilleMs` ends it.
HttpRequest stromAnfrage(const RecordingTask &task, const QString &url, QFile &datei, int stilleMs, qint64 obergrenze)
{
    // Built anew for each section, so a reconnection follows a change of the selected provider
    // address. The request holds a pointer to `datei`, which therefore has to outlive the
    // transfer.
    HttpRequest request;
    request.path = AdressWahl::instance().aufAktuell(url);
    request.ziel = &datei;
    request.abbruch = task.cancelToken();
    request.receiveTimeoutMs = stilleMs;
    request.maxBodyBytes = obergrenze;
    return request;
}

// A plain function for `QtConcurrent::run`: `QFile::remove` is overloaded, so its address alone
// would be ambiguous.
bool entfernen(const QString &pfad)
{
    return QFile::remove(pfad);
}

// Gives units back one at a time; with 0 units it does nothing.
QCoro::Task<> zurueckgeben(DownloadKontingent &kontingent, int units)
{
    for (int i = 0; i < units; ++i)
        co_await kontingent.zurueckgeben();
}

} // namespace

RecordingService::RecordingService() : RecordingService(Umgebung{}) {}

// A null pointer in `umgebung` selects the process-wide object. Clock, scheduler and quota are
// kept as references, so objects passed in must outlive the service. `m_transfer` is built from
// `m_client` and `m_lebt` and has to stay declared after both in the class.
RecordingService::RecordingService(Umgebung umgebung)
    : m_clock(umgebung.clock ? *umgebung.clock : Clock::system()),
      m_scheduler(umgebung.scheduler ? *umgebung.scheduler : Scheduler::system()),
      m_kontingent(umgebung.kontingent ? *umgebung.kontingent : DownloadKontingent::instance()),
      m_stilleMs(umgebung.stilleMs),
      m_client(std::make_unique<HttpClient>(HttpClient::Optionen{
          QString(),
          20'000,
          0,
          {{"User-Agent", "Tolvek/" TOLVEK_VERSION}},
          nullptr,
          [](QNetworkRequest &request) { request.setMaximumRedirectsAllowed(DownloadTransfer::kUmleitungen); }})),
      m_index(m_clock), m_transfer(std::make_unique<DownloadTransfer>(*m_client, m_scheduler, m_lebt))
{}

RecordingService::~RecordingService()
{
    // The transfers see that the service is gone before their requests end.
    *m_lebt = false;
    // The tokens are collected first because the tasks are deleted before anything is cancelled.
    // By then the `QPointer`s in the coroutines are null and the connections made in `einreihen`
    // are gone, so a cancel no longer reaches a task or the queue.
    QList<std::shared_ptr<CancelToken>> tokens;
    for (RecordingTask *task : std::as_const(m_tasks))
        tokens.append(task->cancelToken());
    qDeleteAll(m_tasks);
    m_tasks.clear();
    for (const std::shared_ptr<CancelToken> &token : std::as_const(tokens))
        token->cancel(QStringLiteral("Programmende"));
}

QCoro::Task<QString> RecordingService::recordingsDirectory()
{
    const std::optional<QString> &eigener = AppSettings::instance().recordingsPath;
    QString ordner;
    // A setting of blanks only counts as not set.
    if (eigener && !eigener->trimmed().isEmpty()) {
        ordner = *eigener;
    } else {
        QString basis = AppPaths::downloadsDir();
        if (basis.isEmpty())
            basis = AppPaths::supportDir();
        ordner = QDir(basis).filePath(kFolderName);
    }
    // `mkpath` also succeeds when the folder already exists.
    if (!QDir().mkpath(ordner)) {
        CrashLog::note(QStringLiteral("AUFNAHME Ordner nicht anlegbar: %1").arg(ordner));
        co_return QString();
    }
    // Absolute and cleaned, because `eindeutigesZiel` and `belegt` compare paths as text: one
    // folder has to be spelled the same way each time.
    co_return QDir::cleanPath(QFileInfo(ordner).absoluteFilePath());
}

QCoro::Task<std::optional<QString>> RecordingService::ownerOf(QString file)
{
    // A missing entry and an entry without an owner both give none; `metaOf` tells the two apart.
    const std::optional<RecordingMeta> meta = co_await m_index.metaOf(std::move(file));
    if (!meta)
        co_return std::nullopt;
    co_return meta->owner;
}

QCoro::Task<std::optional<RecordingMeta>> RecordingService::metaOf(QString file)
{
    // Not a coroutine itself: it hands on the index's task for the caller to await.
    return m_index.metaOf(std::move(file));
}

// Makes the task and puts it in the list before announcing the change, so that the count of
// running tasks and the listeners already see it. The service is its parent.
RecordingTask *RecordingService::anlegen(const QString &title, RecordingType type, const QString &path)
{
    auto *task = new RecordingTask(title, type, path, m_clock.now(), aktivesProfil(), this);
    connect(task, &RecordingTask::dismissedChanged, this, &RecordingService::neuVeroeffentlichen);
    m_tasks.prepend(task);
    neuVeroeffentlichen();
    return task;
}

void RecordingService::neuVeroeffentlichen()
{
    // Counted afresh from the list on each change and also passed on when it is 0, so no separate
    // counter can drift from the task states.
    const int laufend = int(
        std::count_if(m_tasks.cbegin(), m_tasks.cend(), [](const RecordingTask *task) { return task->isRunning(); }));
    startDetached(DownloadKeepAlive::update(laufend));
    emit tasksChanged();
}

// A path is taken from the moment it is chosen: first through `m_reserviert` while the index entry
// is being written, then through its running task. A task that has ended no longer blocks its
// path.
bool RecordingService::belegt(const QString &path) const
{
    if (m_reserviert.contains(path))
        return true;
    return std::any_of(m_tasks.cbegin(), m_tasks.cend(),
                       [&](const RecordingTask *task) { return task->isRunning() && task->path() == path; });
}

// ----- live recordings -----

QCoro::Task<RecordingStart> RecordingService::startLiveRecording(QString streamUrl, QString title, QDateTime until)
{
    // A copy of the pointer lives in the coroutine frame, so the flag can still be read after the
    // service itself is gone.
    const std::shared_ptr<bool> lebt = m_lebt;
    const QString ordner = co_await recordingsDirectory();
    if (!*lebt || ordner.isEmpty())
        co_return RecordingStart{nullptr, kOrdnerFehler, RecordingFailure::folder};
    const QDateTime jetzt = m_clock.now();
    const QString name = sichererName(title, QStringLiteral("Aufnahme")) + u'_' + zeitStempel(jetzt);
    // Without `teilFortsetzen`, a name with a ".part" beside it is skipped too, since a live
    // recording never continues one.
    const QString ziel =
        eindeutigesZiel(ordner, name, QStringLiteral("ts"), [this](const QString &path) { return belegt(path); });
    if (ziel.isEmpty())
        co_return RecordingStart{nullptr, kOrdnerFehler, RecordingFailure::folder};
    // Reserved before the next await. A second start with the same title in the same minute then
    // finds the path taken while this entry is being written, and gets " (2)".
    m_reserviert.insert(ziel);
    // The entry and the task are made before they are awaited: a temporary inside a co_await is destroyed twice here.
    QCoro::Task<bool> eintragen = m_index.eintragen(ziel, RecordingMeta{aktivesProfil(), title, {}, {}, {}});
    const bool eingetragen = co_await eintragen;
    if (!*lebt)
        co_return RecordingStart{};
    // Nothing is awaited from here until `anlegen`, so no other start on this thread can run
    // between the release of the path and the making of its task.
    m_reserviert.remove(ziel);
    if (!eingetragen)
        co_return RecordingStart{nullptr, kIndexFehler, RecordingFailure::index};
    RecordingTask *task = anlegen(title, RecordingType::live, ziel);
    // Not awaited: the caller gets the task at once, and the recording reports through it from
    // then on.
    startDetached(liveLaufen(task, streamUrl, until, ordner));
    co_return RecordingStart{task, {}};
}

RecordingTask *RecordingService::registerFailedStart(const QString &title, const QString &message,
                                                     RecordingFailure failure)
{
    auto *task = new RecordingTask(title, RecordingType::live, QString(), m_clock.now(), aktivesProfil(), this);
    connect(task, &RecordingTask::dismissedChanged, this, &RecordingService::neuVeroeffentlichen);
    // Published before the task is listed, so that `neuVeroeffentlichen` does not count it as
    // running. The path stays empty, as there is no file.
    task->publish({RecordingState::error, 0, {}, message, failure});
    m_tasks.prepend(task);
    neuVeroeffentlichen();
    return task;
}

// Runs a live recording as a chain of sections until it is stopped, the end time comes or the
// connection keeps breaking without data. A section that the server ends normally counts as a
// break too, because a channel is expected to go on until `until`.
QCoro::Task<> RecordingService::liveLaufen(QPointer<RecordingTask> task, QString url, QDateTime until, QString ordner)
{
    const std::shared_ptr<bool> lebt = m_lebt;
    const QString pfad = task->path();
    qint64 empfangen = 0;
    qint64 zuletzt = 0;
    int abbrueche = 0;
    // Set once the file exists; from then on sections append to it instead of creating it.
    bool angelegt = false;
    for (;;) {
        QCoro::Task<qint64> abschnitt = liveAbschnitt(task, url, !angelegt, empfangen, until);
        empfangen = co_await abschnitt;
        if (!*lebt || !task)
            co_return;
        angelegt = angelegt || QFileInfo::exists(pfad);
        if (task->cancelToken()->isCancelled() || m_clock.now() >= until)
            break;
        // A missing file gives -1 and so counts as no growth, just like an empty one.
        const qint64 groesse = groesseOder(pfad, -1);
        // Only growth on disk resets the counter. If the first section leaves 4 MB and the next
        // five add nothing, `abbrueche` goes from 1 to 5 and the fifth ends the recording with an
        // error.
        if (groesse > zuletzt) {
            zuletzt = groesse;
            abbrueche = 0;
        } else if (++abbrueche >= kAbbruecheOhneDaten) {
            task->publish({RecordingState::error,
                           empfangen,
                           {},
                           QStringLiteral("Verbindung zum Sender riss 5 Mal ab, ohne dass Daten kamen."),
                           RecordingFailure::connection});
            break;
        }
        task->publish(
            {RecordingState::running, empfangen, {}, QStringLiteral("Verbindung abgerissen — wird neu aufgebaut.")});
        co_await SchedulerPause{m_scheduler, kNeuVersuchMs};
        if (!*lebt || !task)
            co_return;
        // Tested again because the stop or the end time may have come during the pause.
        if (task->cancelToken()->isCancelled() || m_clock.now() >= until)
            break;
    }
    const qint64 groesse = groesseOder(pfad, empfangen);
    // A recording that is to be deleted anyway needs no error for its empty file. Otherwise an
    // empty result replaces a connection error published in the loop.
    if (groesse < 1 && !task->deleteAfterStop()) {
        task->publish({RecordingState::error,
                       0,
                       {},
                       QStringLiteral("Es konnte nichts geschrieben werden: ") + ordner,
                       RecordingFailure::nothingWritten});
        CrashLog::note(
            QStringLiteral("AUFNAHME OHNE DATEI: %1 — %2 Byte kamen an, 0 liegen da").arg(pfad).arg(empfangen));
    } else if (task->isRunning()) {
        // Also a stop during the pause before a reconnection ends here, with what is on disk.
        task->publish({RecordingState::done, groesse});
    }
    // Removed only after the last section has closed the file and the final state is published.
    if (task->deleteAfterStop())
        QFile::remove(pfad);
    neuVeroeffentlichen();
}

// Runs one connection and returns the total received so far, the incoming `empfangen` included. It
// does not decide about reconnecting: apart from a stop, a failure is only logged here and left to
// `liveLaufen`.
QCoro::Task<qint64> RecordingService::liveAbschnitt(QPointer<RecordingTask> task, QString url, bool neu,
                                                    qint64 empfangen, QDateTime until)
{
    const std::shared_ptr<bool> lebt = m_lebt;
    const QString pfad = task->path();
    // The callbacks below capture this and other locals by reference. That holds because they live
    // in the coroutine frame, which waits for the request to end.
    QFile datei(pfad);
    QString dateiFehler;
    qint64 bisher = 0;
    qint64 seitBericht = 0;
    HttpRequest request = stromAnfrage(*task, url, datei, m_stilleMs, kLiveObergrenze);
    // A stream that never ends by itself still ends at the end time.
    request.deadlineMs = int(std::clamp<qint64>(m_clock.now().msecsTo(until), 1, INT_MAX));
    // The file is made once a usable reply arrives, and never over a file that is already there.
    request.beiKopf = [&](const HttpAntwort &) {
        // `NewOnly` makes the open fail if the file exists, and `Append` keeps what earlier
        // sections wrote.
        const QIODevice::OpenMode modus =
            neu ? QIODevice::WriteOnly | QIODevice::NewOnly : QIODevice::WriteOnly | QIODevice::Append;
        // The error text is kept because the log below prefers it to the request's own message.
        if (!datei.open(modus))
            dateiFehler = datei.errorString();
        return dateiFehler.isEmpty();
    };
    request.fortschritt = [&](qint64 geschrieben, qint64) {
        // `geschrieben` is the running total of this request, so only the difference is added.
        // Reports of 300 and then 700 KiB add 300 and 400; the second brings `seitBericht` to 700
        // KiB, past the 512 KiB limit, and is published.
        empfangen += geschrieben - bisher;
        seitBericht += geschrieben - bisher;
        bisher = geschrieben;
        if (seitBericht < kLiveBericht || !task)
            return;
        seitBericht = 0;
        // The file size covers the earlier sections as well; the received count stands in while
        // the size is still 0.
        const qint64 groesse = datei.size();
        task->publish({RecordingState::running, groesse > 0 ? groesse : empfangen});
    };
    QCoro::Task<HttpAntwort> senden = m_client->senden(std::move(request));
    const HttpAntwort antwort = co_await senden;
    // Closed before the size is read by path, so that buffered bytes are counted.
    datei.close();
    if (!*lebt || !task)
        co_return empfangen;
    if (!antwort.ok()) {
        const qint64 groesse = groesseOder(pfad, 0);
        CrashLog::note(QStringLiteral("AUFNAHME Abschnitt endete: %1 (Ziel %2, auf der Platte %3 Byte)")
                           .arg(dateiFehler.isEmpty() ? antwort.fehler->message : dateiFehler, pfad)
                           .arg(groesse));
        // A stop ends the request as a failure, but for the recording it is a normal end with what
        // is on disk.
        if (task->cancelToken()->isCancelled())
            task->publish({RecordingState::done, groesse});
    }
    co_return empfangen;
}

// ----- downloads -----

QCoro::Task<RecordingStart> RecordingService::startVodDownload(QString streamUrl, QString title,
                                                               std::optional<QString> cover, std::optional<qint64> dur,
                                                               std::optional<qint64> fsk)
{
    const std::shared_ptr<bool> lebt = m_lebt;
    // The unit is booked before any other work, so the failures of folder and index below have to
    // give it back.
    const int gewaehrt = co_await m_kontingent.buchen(1);
    if (gewaehrt < 1 || !*lebt)
        co_return RecordingStart{};
    const QString ordner = co_await recordingsDirectory();
    if (!*lebt)
        co_return RecordingStart{};
    // The last argument allows a name whose ".part" is already there, so a download that broke off
    // earlier is continued and not started beside it.
    const QString ziel = ordner.isEmpty()
                             ? QString()
                             : eindeutigesZiel(
                                   ordner, sichererName(title, QStringLiteral("Download")), endungAusAdresse(streamUrl),
                                   [this](const QString &path) { return belegt(path); }, true);
    if (ziel.isEmpty()) {
        co_await m_kontingent.zurueckgeben();
        co_return RecordingStart{nullptr, kOrdnerFehler, RecordingFailure::folder};
    }
    m_reserviert.insert(ziel);
    QCoro::Task<bool> eintragen =
        m_index.eintragen(ziel, RecordingMeta{aktivesProfil(), title, cover.value_or(QString()), dur, fsk});
    const bool eingetragen = co_await eintragen;
    if (!*lebt)
        co_return RecordingStart{};
    m_reserviert.remove(ziel);
    if (!eingetragen) {
        co_await m_kontingent.zurueckgeben();
        co_return RecordingStart{nullptr, kIndexFehler, RecordingFailure::index};
    }
    RecordingTask *task = anlegen(title, RecordingType::vod, ziel);
    einreihen(task, streamUrl);
    co_return RecordingStart{task, {}};
}

QCoro::Task<SeriesDownloadStart> RecordingService::startSeriesDownload(std::optional<QString> cover,
                                                                       QList<SeriesEpisode> episodes,
                                                                       std::optional<qint64> fsk, QString seriesName)
{
    const std::shared_ptr<bool> lebt = m_lebt;
    // The quota may grant fewer units than asked for: with 10 episodes and 4 units, the first 4
    // are taken.
    const int gewaehrt = co_await m_kontingent.buchen(int(episodes.size()));
    if (gewaehrt < 1 || !*lebt)
        co_return SeriesDownloadStart{};
    const QString ordner = co_await recordingsDirectory();
    if (!*lebt)
        co_return SeriesDownloadStart{};
    const QString serienOrdner =
        ordner.isEmpty() ? QString() : QDir(ordner).filePath(sichererName(seriesName, QStringLiteral("Download")));
    // No episode has been taken yet, so all granted units go back.
    if (serienOrdner.isEmpty() || !QDir().mkpath(serienOrdner)) {
        CrashLog::note(QStringLiteral("AUFNAHME Ordner nicht anlegbar: %1").arg(serienOrdner));
        co_await zurueckgeben(m_kontingent, gewaehrt);
        co_return SeriesDownloadStart{0, kOrdnerFehler, RecordingFailure::folder};
    }
    int angenommen = 0;
    for (const SeriesEpisode &folge : episodes.first(gewaehrt)) {
        const QString ziel = eindeutigesZiel(
            serienOrdner, sichererName(folge.title, QStringLiteral("Download")), endungOderMp4(folge.ext),
            [this](const QString &path) { return belegt(path); }, true);
        bool eingetragen = false;
        if (!ziel.isEmpty()) {
            // Each path is reserved only while its own entry is written; after that its task holds
            // it.
            m_reserviert.insert(ziel);
            const RecordingMeta meta{aktivesProfil(), folge.title, cover.value_or(QString()), folge.dur, fsk};
            eingetragen = co_await m_index.eintragen(ziel, meta);
            if (!*lebt)
                co_return SeriesDownloadStart{};
            m_reserviert.remove(ziel);
        }
        if (!eingetragen) {
            // Gives back the units of this episode and those after it: with 4 granted and 2 taken,
            // 2 go back. The episodes already queued go on.
            co_await zurueckgeben(m_kontingent, gewaehrt - angenommen);
            co_return SeriesDownloadStart{angenommen, kIndexFehler, RecordingFailure::index};
        }
        // The first episode can start to download while the entries of the later ones are still
        // being written. The queue keeps the episode order, whereas the task list shows the newest
        // first.
        einreihen(anlegen(folge.title, RecordingType::vod, ziel), folge.url);
        ++angenommen;
    }
    co_return SeriesDownloadStart{angenommen, {}};
}

// The task itself is in error and so does not count in `belegt`; only another running task or a
// reservation on the same path prevents the resumption. `m_quellen` knows just the tasks that went
// through `einreihen`.
bool RecordingService::canResume(const RecordingTask *task) const
{
    return task && task->type() == RecordingType::vod && task->progress().state == RecordingState::error &&
           task->progress().bytes > 0 && m_quellen.contains(task) && !belegt(task->path());
}

bool RecordingService::resume(RecordingTask *task)
{
    if (!canResume(task))
        return false;
    // Set to running before it is queued, so `belegt` protects the path while the task waits. The
    // byte counts are carried over to keep the progress shown.
    task->publish({RecordingState::running, task->progress().bytes, task->progress().total});
    einreihen(task, m_quellen.value(task));
    neuVeroeffentlichen();
    return true;
}

QCoro::Task<> RecordingService::deletePartial(RecordingTask *task)
{
    // The task may be deleted during the await, so it is reached through this pointer afterwards.
    QPointer<RecordingTask> lebend(task);
    if (!task || task->isRunning())
        co_return;
    const QString teil = DownloadTransfer::teilDatei(*task);
    if (task->type() == RecordingType::vod && !belegt(task->path())) {
        // Runs on a pool thread, so that a slow disk does not hold up the event loop.
        QFuture<bool> weg = QtConcurrent::run(&entfernen, teil);
        co_await weg;
    }
    // Dismissed whether or not a part file was removed.
    if (lebend)
        lebend->dismiss();
}

void RecordingService::einreihen(RecordingTask *task, const QString &url)
{
    // Kept after the download has left the queue, since `resume` needs the address again.
    m_quellen.insert(task, url);
    m_schlange.push_back({task, url});
    // A download stopped while it waits ends at once, not when its turn comes.
    connect(task->cancelToken().get(), &CancelToken::cancelled, task, [this, task] { ausDerSchlange(task); });
    if (!m_schlangeLaeuft) {
        // Set before the coroutine is started, because that runs at once up to its first
        // suspension. Set afterwards, the flag could overwrite the false of a queue that has
        // already finished, and no later download would start.
        m_schlangeLaeuft = true;
        startDetached(schlangeAbarbeiten());
    }
}

void RecordingService::ausDerSchlange(RecordingTask *task)
{
    const auto it =
        std::find_if(m_schlange.begin(), m_schlange.end(), [task](const Download &d) { return d.task == task; });
    // A cancel also arrives here when the download has already left the queue; then there is
    // nothing to take out.
    if (it == m_schlange.end())
        return;
    m_schlange.erase(it);
    startDetached(m_kontingent.zurueckgeben());
    task->publish({RecordingState::cancelled, 0});
    // A part file can be there from an earlier attempt although this one never began.
    QFile::remove(DownloadTransfer::teilDatei(*task));
    neuVeroeffentlichen();
}

// The only place that takes downloads out to run them. Each transfer is awaited before the next is
// taken, and `m_schlangeLaeuft` keeps a second instance from starting, so one download runs at a
// time.
QCoro::Task<> RecordingService::schlangeAbarbeiten()
{
    const std::shared_ptr<bool> lebt = m_lebt;
    while (!m_schlange.empty()) {
        // Copied and removed before the await, because downloads can be added or cancelled while
        // this one runs.
        const Download naechster = m_schlange.front();
        m_schlange.pop_front();
        if (!naechster.task)
            continue;
        try {
            QCoro::Task<> transfer = m_transfer->runDownload(naechster.task, naechster.url);
            co_await transfer;
        } catch (...) {
            // The downloads still queued wait for the next start of the queue.
            if (*lebt) {
                m_schlangeLaeuft = false;
                neuVeroeffentlichen();
            }
            throw;
        }
        if (!*lebt)
            co_return;
        neuVeroeffentlichen();
    }
    // Nothing is awaited between the last test for an empty queue and this line, so no download
    // can be added in between and be left waiting.
    m_schlangeLaeuft = false;
    neuVeroeffentlichen();
}

} // namespace tolvek
