/*
 * Fetches the update manifest, picks the entry for this build and publishes the outcome in two
 * values: available for an entry that can be installed now, pending for one whose rollout turn has
 * not come. check throttles and hands over to pruefen, which may start pflichtLauf, the retry loop
 * around downloadAndInstall for mandatory entries. startPeriodic arms a timer whose round checks
 * again and re-arms it. The service can be destroyed while a coroutine waits, so a coroutine that
 * uses members after a wait holds a QPointer and tests it first.
 */
#include "core/update/update_service.h"

#include "core/config/app_settings.h"
#include "core/config/branding.h"
#include "core/config/build_values.h"
#include "core/config/tolvek_dio.h"
#include "core/crypto/crypto.h"
#include "core/diagnostics/crash_log.h"
#include "core/notifications/local_notifications.h"
#include "core/playback/player_registry.h"
#include "core/update/update_manifest.h"
#include "core/utils/app_paths.h"
#include "core/utils/clock.h"
#include "core/utils/detached_task.h"
#include "core/utils/geraete_kennung.h"
#include "core/utils/method_channel.h"
#include "core/utils/safe_file.h"
#include "core/utils/scheduler.h"

#include <QCoreApplication>
#include <QCoro/QCoroFuture>
#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

namespace tolvek {

const qint64 UpdateService::kLaufendeVersion = TOLVEK_BUILD_NUMBER;

namespace {

constexpr std::chrono::seconds kTimeout{8};
// Ten minutes, set on the installer request alone; the manifest request keeps the client's eight
// seconds.
constexpr int kDownloadEmpfangMs = 600'000;
// The manifest is a few sections of a few lines; an installer is some tens of MiB. Either size several times
// over is refused rather than filling the memory or the disk.
constexpr qint64 kManifestGrenze = 1024 * 1024;
constexpr qint64 kInstallerGrenze = 512ll * 1024 * 1024;
// Longer version texts are cut: the name must stay well inside the file system's limit.
constexpr qsizetype kVersionImNamen = 64;
const QString kPlattformAbschnitt = QStringLiteral("linux");
const QString kDownloadFehlgeschlagen = QStringLiteral("Download fehlgeschlagen.");

// Accepts lower-case digits only, so callers trim and lower-case first. The digest is later
// compared as text with the output of toHex, which is lower case too.
bool istSha256(const QString &text)
{
    if (text.size() != 64)
        return false;
    for (const QChar c : text)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    return true;
}

// Gives time-outs, broken connections and error statuses a fixed short wording. Cancellations and
// other errors use the error's own message, or a general text when that is empty.
QString kurzerGrund(const HttpFehler &fehler)
{
    switch (fehler.art) {
    case HttpFehlerArt::verbindungsTimeout:
        return QStringLiteral("Zeitueberschreitung beim Verbinden");
    case HttpFehlerArt::empfangsTimeout:
        return QStringLiteral("Uebertragung stehen geblieben");
    case HttpFehlerArt::verbindung:
        return QStringLiteral("Verbindung unterbrochen");
    case HttpFehlerArt::status:
        return QStringLiteral("Server antwortete %1").arg(fehler.status);
    case HttpFehlerArt::abgebrochen:
    case HttpFehlerArt::sonstiges:
        break;
    }
    return fehler.message.isEmpty() ? QStringLiteral("HTTP-Fehler") : fehler.message;
}

void pruefungFehlgeschlagen(const QString &grund)
{
    CrashLog::note(QStringLiteral("Update: Pruefung fehlgeschlagen (%1).").arg(grund));
}

// The version text comes from the server: only characters that are harmless in a file name on every system
// stay, so the installer always lands in the chosen folder.
QString installerName(const QString &version)
{
    QString sicher;
    for (const QChar c : version.left(kVersionImNamen)) {
        const bool ascii = c.unicode() < 128 && c.isLetterOrNumber();
        // The conditional applies to the whole "or" expression, so a version "1.2/3 beta" becomes
        // "1.2_3_beta".
        sicher += ascii || QStringLiteral(".+~-").contains(c) ? c : QChar(u'_');
    }
    return QStringLiteral("Tolvek-%1.deb").arg(sicher);
}

// anlauf counts from 1, as the table is read at anlauf - 1. The waits are 60, 120, 300 and 600
// seconds, then 1800 from the fifth attempt on.
qint64 pauseNachAnlaufMs(int anlauf)
{
    static constexpr qint64 kPausenS[] = {60, 120, 300, 600};
    return (anlauf <= 4 ? kPausenS[anlauf - 1] : 1800) * 1000;
}

bool systemOeffnet(const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace

// Whatever umgebung leaves empty among these is filled with the program's own instance, so the
// other methods use the pointers without testing them.
UpdateService::UpdateService(UpdateUmgebung umgebung, QObject *parent)
    : QObject(parent), m_umgebung(std::move(umgebung)), m_client(tolvekDio(kTimeout, kTimeout))
{
    if (m_umgebung.server.isEmpty())
        m_umgebung.server = herstellerServer();
    if (!m_umgebung.clock)
        m_umgebung.clock = &Clock::system();
    if (!m_umgebung.scheduler)
        m_umgebung.scheduler = &Scheduler::system();
    if (!m_umgebung.branding)
        m_umgebung.branding = &Branding::instance();
    if (!m_umgebung.settings)
        m_umgebung.settings = &AppSettings::instance();
    if (!m_umgebung.oeffnen)
        m_umgebung.oeffnen = &systemOeffnet;
}

UpdateService &UpdateService::instance()
{
    // The application object is the parent and deletes the service, so the first call has to come
    // after the application was created.
    static UpdateService *service = new UpdateService({}, QCoreApplication::instance());
    return *service;
}

// Derived from available on each call: clearing or replacing that value also ends the mandatory
// state, which the loop in pflichtLauf relies on.
bool UpdateService::pflichtOffen() const
{
    return available.value() && available.value()->mandatory;
}

QString UpdateService::abschnittsName() const
{
    const QString eigener = m_umgebung.branding->updateSection;
    return eigener.isEmpty() ? kPlattformAbschnitt : eigener;
}

// True means that the check was completed or not yet due, not that an update was found; callers
// read that from available and pending.
QCoro::Task<bool> UpdateService::check(bool force)
{
    const Branding &branding = *m_umgebung.branding;
    // Without this stop, a reseller build lacking its own section would fall back to the general
    // platform section in abschnittsName.
    if (branding.resellerId > 0 && branding.updateSection.isEmpty())
        co_return false;
    const qint64 jetztMs = m_umgebung.clock->nowMs();
    if (!force && !pflichtOffen() && jetztMs - m_letztePruefungMs < kPruefAbstandMs)
        co_return true;
    // Stamped before the request, so a failed check counts as well, and a second unforced call
    // during the wait is turned away unless a mandatory update is open.
    m_letztePruefungMs = jetztMs;
    co_return co_await pruefen();
}

QCoro::Task<bool> UpdateService::pruefen()
{
    QPointer<UpdateService> self(this);
    HttpRequest request;
    request.path = m_umgebung.server + QStringLiteral("/version.json");
    // The changing time keeps a cache that goes by the URL from answering with an old manifest.
    request.query.addQueryItem(QStringLiteral("t"), QString::number(m_umgebung.clock->nowMs()));
    request.maxBodyBytes = kManifestGrenze;
    try {
        const HttpAntwort antwort = co_await m_client.senden(std::move(request));
        if (!self)
            co_return false;
        // A failed request leaves available and pending as they were, so an update found earlier
        // stays on offer while the server is out of reach.
        if (!antwort.ok()) {
            pruefungFehlgeschlagen(kurzerGrund(*antwort.fehler));
            co_return false;
        }
        // Text that is not JSON throws here and ends in the handler below as a failed check.
        const std::optional<QHash<QString, ManifestAbschnitt>> manifest = leseManifest(antwort.body);
        if (!manifest) {
            CrashLog::note(QStringLiteral("Update: version.json ist keine Tabelle — ignoriert."));
            co_return false;
        }

        const QString name = abschnittsName();
        std::optional<ManifestAbschnitt> eintrag;
        if (m_umgebung.settings->betaUpdates) {
            // A beta has to be above both the running build and the normal entry: with build 100
            // running, beta 105 wins over normal 103 but not over normal 105. A missing normal
            // section reads as code 0, so a beta can also stand alone.
            const auto beta = manifest->constFind(name + QStringLiteral("_beta"));
            if (beta != manifest->cend() && beta->versionCode > kLaufendeVersion &&
                beta->versionCode > manifest->value(name).versionCode)
                eintrag = *beta;
        }
        // Tells which section was chosen, and is set even when the checks below reject the entry.
        testfassung = eintrag.has_value();
        if (!eintrag) {
            const auto normal = manifest->constFind(name);
            if (normal == manifest->cend()) {
                CrashLog::note(QStringLiteral("Update: Abschnitt \"%1\" fehlt in version.json — diese Variante "
                                              "bekommt kein Update.")
                                   .arg(name));
                available.set(std::nullopt);
                co_return true;
            }
            eintrag = *normal;
        }

        // Code 0 also stands for a missing or mistyped number. This case reports failure and keeps
        // the earlier offer, whereas a bad checksum below withdraws it.
        if (eintrag->versionCode <= 0 || !eintrag->url.startsWith(QLatin1String("https://"))) {
            CrashLog::note(QStringLiteral("Update: Eintrag unbrauchbar (versionCode=%1, url=\"%2\").")
                               .arg(eintrag->versionCode)
                               .arg(eintrag->url.isEmpty() ? QStringLiteral("-") : eintrag->url));
            co_return false;
        }
        const QString sha256 = eintrag->sha256.trimmed().toLower();
        if (!istSha256(sha256)) {
            qDebug().noquote() << QStringLiteral("Update: Eintrag ohne gueltige sha256 — ignoriert.");
            available.set(std::nullopt);
            co_return true;
        }
        // Equal codes count as up to date; a turn still being waited for is dropped along with the
        // offer.
        if (eintrag->versionCode <= kLaufendeVersion) {
            available.set(std::nullopt);
            pending.set(std::nullopt);
            co_return true;
        }

        const UpdateInfo info{eintrag->version,   eintrag->versionCode, eintrag->url,
                              eintrag->changelog, eintrag->mandatory,   sha256};
        // None means that the entry may be installed now.
        const std::optional<QDateTime> faellig = co_await faelligAm(info, *eintrag);
        if (!self)
            co_return false;
        if (faellig) {
            pending.set(UpdatePending{*faellig, info});
            available.set(std::nullopt);
            co_return true;
        }
        // Read before pending is cleared: only the change from waiting to due is announced, while
        // an update that was due at once brings no notification.
        const bool warteteAufZug = pending.value().has_value();
        pending.set(std::nullopt);
        available.set(info);
        if (warteteAufZug)
            startDetached(LocalNotifications::instance().showUpdateTurn(info.version));
        // An installer must not interrupt a film: with a player open, the re-check starts the run later.
        if (info.mandatory && PlayerRegistry::offen() == 0)
            startDetached(pflichtLauf());
        co_return true;
    } catch (const std::exception &e) {
        pruefungFehlgeschlagen(QString::fromUtf8(e.what()));
        co_return false;
    }
}

QCoro::Task<std::optional<QDateTime>> UpdateService::faelligAm(UpdateInfo info, ManifestAbschnitt abschnitt)
{
    // Mandatory entries skip the staged rollout, as do entries without a start or a length.
    if (info.mandatory || abschnitt.rolloutStart <= 0 || abschnitt.rolloutHours <= 0)
        co_return std::nullopt;
    QPointer<UpdateService> self(this);
    QCoro::Task<QString> gelesen = GeraeteKennung::instance().lesen();
    const QString kennung = co_await std::move(gelesen);
    if (!self)
        co_return std::nullopt;
    const qint64 faelligS = abschnitt.rolloutStart + waitSeconds(kennung, info.versionCode, abschnitt.rolloutHours);
    // rolloutStart counts seconds since the epoch, so the clock's milliseconds are cut to whole
    // seconds for the comparison.
    if (m_umgebung.clock->nowMs() / 1000 < faelligS)
        co_return QDateTime::fromSecsSinceEpoch(faelligS);
    co_return std::nullopt;
}

qint64 UpdateService::waitSeconds(const QString &deviceId, qint64 versionCode, qint64 hours)
{
    if (hours <= 0)
        return 0;
    // Hashing the id together with the version code gives a device the same place at each check of
    // one version, but a newly mixed one for the next. The first two bytes form the place: 0 waits
    // not at all, 65535 the full length.
    const QByteArray digest = crypto::sha256((deviceId + u'|' + QString::number(versionCode)).toUtf8());
    // Without a digest (no crypto library) the device takes the last place: the cautious end of the rollout.
    const unsigned platz = digest.size() < 2 ? 65535 : (quint8(digest.at(0)) << 8) | quint8(digest.at(1));
    // Exact rounding of hours × 3600 × platz / 65535, halves away from zero; 128 bits hold any product.
    const __int128 zaehler = __int128(hours) * 3600 * platz;
    // Doubling both sides and adding 65535 rounds in whole numbers. For hours 1 and platz 10,
    // zaehler is 36000 and (72000 + 65535) / 131070 gives 1, where plain division would give 0.
    return qint64((2 * zaehler + 65535) / 131070);
}

// Raising the series number makes earlier timers stale: they still fire but no longer match, so a
// repeated call restarts the interval instead of adding a second cycle. The interval is chosen on
// arming, so a mandatory update found later affects it from the next round.
void UpdateService::startPeriodic()
{
    const quint64 serie = ++m_timerSerie;
    m_umgebung.scheduler->nachMs(pflichtOffen() ? kPflichtAbstandMs : kPruefAbstandMs, this, [this, serie] {
        if (serie == m_timerSerie)
            startDetached(periodisch(serie));
    });
}

// The next timer is armed only after the check has ended, so a slow server delays the rounds
// rather than piling them up.
QCoro::Task<> UpdateService::periodisch(quint64 serie)
{
    QPointer<UpdateService> self(this);
    co_await check();
    if (!self)
        co_return;
    // Picks up a mandatory update whose run was held back in pruefen by an open player. This works
    // after a failed check too, as available then keeps the earlier entry.
    if (pflichtOffen() && !pflichtAktiv.value() && PlayerRegistry::offen() == 0)
        startDetached(pflichtLauf());
    // A newer startPeriodic has armed its own timer meanwhile.
    if (serie == m_timerSerie)
        startPeriodic();
}

// Tries without limit until the installer was opened or no mandatory update is open any more.
QCoro::Task<> UpdateService::pflichtLauf()
{
    if (pflichtAktiv.value() || !pflichtOffen())
        co_return;
    // Set before the first wait, so a second start from pruefen or periodisch ends at the test
    // above.
    pflichtAktiv.set(true);
    pflichtFehler.set(std::nullopt);
    pflichtAnlauf.set(0);
    erlaubnisFehlt.set(false);
    QPointer<UpdateService> self(this);
    try {
        for (int anlauf = 1; pflichtOffen(); ++anlauf) {
            // A copy, because a check running during the waits may replace or clear available. The
            // loop condition guarantees a value here, and the next attempt picks up a newer entry.
            const UpdateInfo info = *available.value();
            pflichtAnlauf.set(anlauf);
            const bool darf = co_await canInstall();
            if (!self)
                co_return;
            if (darf) {
                erlaubnisFehlt.set(false);
                const std::optional<QString> fehler = co_await downloadAndInstall(info);
                if (!self)
                    co_return;
                // Success means that the file was handed to the system, not that it is installed.
                // available stays set, so a later periodic round can start a new run.
                if (!fehler) {
                    CrashLog::note(QStringLiteral("Pflicht-Update %1: Installer gestartet (Anlauf %2).")
                                       .arg(info.versionCode)
                                       .arg(anlauf));
                    pflichtFehler.set(std::nullopt);
                    break;
                }
                pflichtFehler.set(*fehler);
                CrashLog::note(QStringLiteral("Pflicht-Update %1: Anlauf %2 fehlgeschlagen — %3")
                                   .arg(info.versionCode)
                                   .arg(anlauf)
                                   .arg(*fehler));
            } else {
                erlaubnisFehlt.set(true);
                CrashLog::note(QStringLiteral("Pflicht-Update %1: Erlaubnis zum Installieren fehlt (Anlauf %2).")
                                   .arg(info.versionCode)
                                   .arg(anlauf));
                if (anlauf == 1) {
                    co_await openInstallPermission();
                    if (!self)
                        co_return;
                }
            }
            // The update may be withdrawn during this pause; the loop condition then ends the run.
            co_await SchedulerPause{*m_umgebung.scheduler, pauseNachAnlaufMs(anlauf)};
            if (!self)
                co_return;
        }
    } catch (...) {
        // Without this reset, an exception would leave pflichtAktiv true and block every later
        // run.
        if (self) {
            pflichtAktiv.set(false);
            progress.set(std::nullopt);
        }
        throw;
    }
    pflichtAktiv.set(false);
    progress.set(std::nullopt);
}

QCoro::Task<bool> UpdateService::canInstall()
{
    co_return true;
}

QCoro::Task<bool> UpdateService::openInstallPermission()
{
    const MethodCallResult antwort =
        co_await MethodChannel(QStringLiteral("qvn/install")).invoke(QStringLiteral("permission"));
    // A failed channel call reads as no permission.
    co_return antwort.ok &&antwort.value.toBool();
}

// Gives none once the verified file was opened, otherwise a text saying what went wrong.
QCoro::Task<std::optional<QString>> UpdateService::downloadAndInstall(UpdateInfo info)
{
    const QString erwartet = info.sha256.trimmed().toLower();
    // Without a complete checksum the file could not be verified, so nothing is downloaded.
    if (!istSha256(erwartet))
        co_return QStringLiteral("Update ohne Pruefsumme — abgebrochen.");
    QPointer<UpdateService> self(this);
    // Two downloads of one installer would write the same file.
    const std::shared_ptr<AsyncMutex> folge = m_downloadFolge;
    // folge shares ownership of the mutex, which therefore outlives the guard even when the
    // service is destroyed during the download.
    const AsyncMutex::Guard guard = co_await folge->lock();
    if (!self)
        co_return kDownloadFehlgeschlagen;

    progress.set(0.0);
    QString pfad;
    QString fehler;
    try {
        QString ordner = AppPaths::downloadsDir();
        // The temporary folder steps in when the download folder is unknown or cannot be created;
        // with neither, pfad stays empty and is reported below.
        if (ordner.isEmpty() || !QDir().mkpath(ordner))
            ordner = AppPaths::tempDir();
        if (!ordner.isEmpty())
            pfad = QDir(ordner).filePath(installerName(info.version));
        // Removing an older file of this name gives the download a new one, instead of overwriting
        // a copy that an installer may still be reading.
        QFile::remove(pfad);
        QFile datei(pfad);
        if (pfad.isEmpty()) {
            fehler = QStringLiteral("Speicher des Geraets: kein Ordner fuer Downloads");
        } else if (!datei.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            fehler = QStringLiteral("Speicher des Geraets: %1").arg(datei.errorString());
        } else {
            HttpRequest request;
            request.path = info.url;
            request.receiveTimeoutMs = kDownloadEmpfangMs;
            request.maxBodyBytes = kInstallerGrenze;
            request.ziel = &datei;
            request.fortschritt = [self](qint64 empfangen, qint64 gesamt) {
                // With an unknown total size, progress stays at 0.0 until the transfer ends.
                if (self && gesamt > 0)
                    self->progress.set(double(empfangen) / double(gesamt));
            };
            const HttpAntwort antwort = co_await m_client.senden(std::move(request));
            // Closed before the error test and the hashing: closing writes out the buffer, and a
            // full disk may show only then.
            datei.close();
            if (!self) {
                QFile::remove(pfad);
                co_return kDownloadFehlgeschlagen;
            }
            progress.set(std::nullopt);
            if (!antwort.ok()) {
                fehler = antwort.fehler->message;
            } else if (datei.error() != QFileDevice::NoError) {
                fehler = QStringLiteral("Speicher des Geraets: %1").arg(datei.errorString());
            } else {
                // Hashed from the disk, which also covers the writing, and on another thread,
                // since reading up to 512 MiB would block this one.
                const std::optional<QByteArray> digest = co_await QtConcurrent::run(&crypto::sha256File, pfad);
                if (!self) {
                    QFile::remove(pfad);
                    co_return kDownloadFehlgeschlagen;
                }
                if (!digest) {
                    fehler = QStringLiteral("Speicher des Geraets: Datei nicht lesbar");
                } else if (QString::fromLatin1(digest->toHex()) != erwartet) {
                    QFile::remove(pfad);
                    co_return QStringLiteral("Pruefsumme passt nicht — Datei verworfen.");
                } else if (m_umgebung.oeffnen(pfad)) {
                    co_return std::nullopt;
                } else {
                    // The file has passed the checksum, so it is kept for opening by hand.
                    co_return QStringLiteral("Die Datei liegt in „Downloads\", liess sich aber nicht oeffnen.");
                }
            }
        }
    } catch (const std::exception &e) {
        fehler = QString::fromUtf8(e.what());
    }
    // Storage, network and read failures meet here: the exact reason goes to the log, the partial
    // file is deleted and the caller gets one general text.
    if (self) {
        progress.set(std::nullopt);
        CrashLog::note(QStringLiteral("Update (Mac) fehlgeschlagen: %1").arg(fehler));
    }
    if (!pfad.isEmpty())
        QFile::remove(pfad);
    co_return kDownloadFehlgeschlagen;
}

} // namespace tolvek
