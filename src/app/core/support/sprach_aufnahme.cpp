/*
 * Records one voice message through a recorder from a program-wide source and hands it over as a
 * `SprachAnhang`. `start` creates the file first and then lets the recorder write to it by path;
 * `stop` or `abbrechen` halts the clock, ends the recorder and deletes the file. The path is kept
 * only after a successful start, which is how the later calls know whether there is anything to
 * end.
 */
#include "core/support/sprach_aufnahme.h"

#include "core/diagnostics/crash_log.h"
#include "core/utils/app_paths.h"
#include "core/utils/privater_ordner.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <unistd.h>

namespace tolvek {

namespace {

// Created at the first call, so the source can be set at any point of the program's start. All
// recordings share it.
SprachAufnahme::Fabrik &fabrik()
{
    static SprachAufnahme::Fabrik eine;
    return eine;
}

std::function<bool()> &bereitFrage()
{
    static std::function<bool()> eine;
    return eine;
}

} // namespace

SprachAufnahme::SprachAufnahme(std::unique_ptr<AudioRekorder> rekorder, const Clock &clock, Scheduler &scheduler)
    : m_rekorder(std::move(rekorder)), m_clock(clock), m_grenze(scheduler, this)
{}

SprachAufnahme::~SprachAufnahme() = default;

void SprachAufnahme::setFabrik(Fabrik neu, std::function<bool()> bereit)
{
    fabrik() = std::move(neu);
    bereitFrage() = std::move(bereit);
}

bool SprachAufnahme::verfuegbar()
{
    // A source without a readiness question counts as ready.
    return fabrik() && (!bereitFrage() || bereitFrage()());
}

bool SprachAufnahme::bausteinFehlt()
{
    // Without a source this is false just like `verfuegbar`: a program that cannot record at all
    // lacks no part.
    return fabrik() && bereitFrage() && !bereitFrage()();
}

std::unique_ptr<SprachAufnahme> SprachAufnahme::neu(const Clock &clock, Scheduler &scheduler)
{
    if (!fabrik())
        return nullptr;
    std::unique_ptr<AudioRekorder> rekorder = fabrik()();
    if (!rekorder)
        return nullptr;
    return std::make_unique<SprachAufnahme>(std::move(rekorder), clock, scheduler);
}

std::optional<QString> SprachAufnahme::neueDatei(QString &fehler) const
{
    const std::optional<QString> ordner = privaterOrdner(AppPaths::tempDir(), kSprachOrdner);
    if (!ordner) {
        fehler = QStringLiteral("kein privater Ordner");
        return std::nullopt;
    }
    const qint64 jetzt =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    // Milliseconds name the file; a second recording in the same one takes the next free number.
    for (qint64 n = 0; n < 100; ++n) {
        const QString pfad = QDir(*ordner).filePath(QStringLiteral("sprache_%1.m4a").arg(jetzt + n));
        const QByteArray nativ = QFile::encodeName(pfad);
        // O_EXCL makes the check for the name and the creation one step: a name already taken,
        // even by a symbolic link, fails with EEXIST instead of being opened. The descriptor is
        // closed again because the recorder gets the path.
        const int fd = ::open(nativ.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return pfad;
        }
        // Only a taken name is worth another try. With 5000 taken the loop goes on to 5001, but a
        // missing right or a full disk would fail for each number.
        if (errno != EEXIST)
            break;
    }
    fehler = QStringLiteral("Datei nicht anlegbar");
    return std::nullopt;
}

bool SprachAufnahme::start(std::function<void()> beiGrenze)
{
    if (!m_rekorder || !m_rekorder->erlaubt())
        return false;
    QString fehler;
    const std::optional<QString> pfad = neueDatei(fehler);
    if (pfad) {
        fehler = m_rekorder->starten(*pfad);
        // The empty file already exists at this point, so a recorder that does not start must not
        // leave it behind.
        if (!fehler.isEmpty())
            QFile::remove(*pfad);
    }
    if (!fehler.isEmpty()) {
        CrashLog::note(QStringLiteral("SPRACHE Aufnahme startet nicht: %1").arg(fehler));
        return false;
    }
    m_pfad = *pfad;
    m_beginnMs = m_clock.monotonicMs();
    m_endeMs.reset();
    m_grenze.start(kGrenzeMs, std::move(beiGrenze));
    return true;
}

int SprachAufnahme::sekunden() const
{
    if (!m_beginnMs)
        return 0;
    // Once halted, the fixed end counts, not the current time: begun at 5000 and ended at 12900
    // gives 7900 / 1000 = 7 seconds.
    return int((m_endeMs.value_or(m_clock.monotonicMs()) - *m_beginnMs) / 1000);
}

// Cancels the limit and fixes the end. A second call keeps the first end, so the length does not
// grow afterwards.
void SprachAufnahme::uhrAnhalten()
{
    m_grenze.cancel();
    if (m_beginnMs && !m_endeMs)
        m_endeMs = m_clock.monotonicMs();
}

QCoro::Task<std::optional<SprachAnhang>> SprachAufnahme::stop()
{
    // Halted before the wait below, so the time the recorder needs to finish does not count as
    // recorded.
    uhrAnhalten();
    if (!m_rekorder || m_pfad.isEmpty())
        co_return std::nullopt;
    const QFuture<QString> fertig = m_rekorder->stoppen();
    // The members are used again after this wait, so the object has to live until the task is
    // done.
    const QString genannt = co_await fertig;
    // Only the file this recording made is read and deleted, whatever the recorder names.
    if (!genannt.isEmpty() && QFileInfo(genannt).absoluteFilePath() != QFileInfo(m_pfad).absoluteFilePath())
        CrashLog::note(QStringLiteral("SPRACHE Aufnahme endet nicht sauber: fremde Datei"));
    QFile datei(m_pfad);
    if (!datei.exists())
        co_return std::nullopt;
    if (!datei.open(QIODevice::ReadOnly)) {
        CrashLog::note(QStringLiteral("SPRACHE Aufnahme endet nicht sauber: %1").arg(datei.errorString()));
        QFile::remove(m_pfad);
        co_return std::nullopt;
    }
    const QByteArray bytes = datei.readAll();
    datei.close();
    QFile::remove(m_pfad);
    const int sek = sekunden();
    if (sek < 1 || bytes.size() < kMindestBytes)
        co_return std::nullopt;
    // The limit's timer may fire late or the caller may react late: 61 measured seconds are given
    // as 60.
    co_return SprachAnhang{kMime, std::min(sek, kHoechstSekunden), bytes};
}

void SprachAufnahme::abbrechen()
{
    // The recorder is told to stop but not waited for, and its result is dropped.
    uhrAnhalten();
    if (m_rekorder && !m_pfad.isEmpty())
        m_rekorder->stoppen();
    if (!m_pfad.isEmpty())
        QFile::remove(m_pfad);
}

// Deletes no file. Afterwards `start` refuses and `stop` gives nothing and leaves the file alone,
// so one of `stop` and `abbrechen` belongs before it.
void SprachAufnahme::dispose()
{
    m_grenze.cancel();
    m_rekorder.reset();
}

} // namespace tolvek
