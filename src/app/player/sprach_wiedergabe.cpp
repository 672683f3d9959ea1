/*
 * Plays one voice message at a time: `spielen` stops the previous message, writes the new audio to
 * a fresh file and opens that file in a player that is kept for later messages. `m_reihe`
 * serialises `spielen` and `stop`, while `stopGesperrt` does the actual stopping for whichever of
 * them holds the lock. The player's end and error reports start a detached `stop`, which ends the
 * playback and deletes the file. `m_spielendeId` tells observers which message is current.
 */
#include "player/sprach_wiedergabe.h"

#include "core/diagnostics/crash_log.h"
#include "core/utils/app_paths.h"
#include "core/utils/detached_task.h"
#include "core/utils/privater_ordner.h"
#include "player/media_kit_player_controller.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <exception>

namespace tolvek {

namespace {

std::unique_ptr<PlayerController> audioPlayer()
{
    MediaKitPlayerOptionen optionen;
    optionen.adressen = PlayerAdressen::Lokal;
    optionen.nurDateiProtokoll = true;
    return std::make_unique<MediaKitPlayerController>(std::move(optionen));
}

// `fehler` must hold an exception, since rethrowing a null pointer is undefined. Rethrowing is the
// way to reach the text of a stored exception.
QString fehlerText(const std::exception_ptr &fehler)
{
    try {
        std::rethrow_exception(fehler);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("unbekannter Fehler");
}

// Exclusively, owner-only and never through a link: the name is new or the write fails.
bool neuSchreiben(const QString &pfad, const QByteArray &bytes)
{
    const QByteArray nativ = QFile::encodeName(pfad);
    // `O_EXCL` makes an existing name fail with `EEXIST`, which `schreiben` relies on to try the
    // next number. `O_CLOEXEC` keeps the descriptor out of programs started meanwhile.
    const int fd = ::open(nativ.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    QFile datei;
    bool ok = datei.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle) &&
              datei.write(bytes) == bytes.size() && datei.flush();
    datei.close();
    // A short or failed write leaves no partial audio behind.
    if (!ok)
        QFile::remove(pfad);
    return ok;
}

} // namespace

SprachWiedergabe::SprachWiedergabe() : m_fabrik(audioPlayer) {}

SprachWiedergabe &SprachWiedergabe::instance()
{
    static SprachWiedergabe wiedergabe;
    return wiedergabe;
}

void SprachWiedergabe::setPlayerFabrik(PlayerFabrik fabrik)
{
    // An empty factory restores the default one. The new factory is used at the next `spielen`,
    // because the current player is dropped below.
    m_fabrik = fabrik ? std::move(fabrik) : PlayerFabrik(audioPlayer);
    for (const QMetaObject::Connection &verbindung : std::as_const(m_abo))
        disconnect(verbindung);
    m_abo.clear();
    m_player.reset();
    m_spielendeId.set(std::nullopt);
}

std::optional<QString> SprachWiedergabe::schreiben(const SprachAnhang &anhang, QString &fehler) const
{
    const std::optional<QString> ordner = privaterOrdner(AppPaths::tempDir(), kOrdner);
    if (!ordner) {
        fehler = QStringLiteral("kein privater Ordner");
        return std::nullopt;
    }
    // Microseconds name the file; a second playback in the same one takes the next free number.
    const qint64 jetzt =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    for (qint64 n = 0; n < 100; ++n) {
        const QString pfad =
            QDir(*ordner).filePath(QStringLiteral("sprache_%1.%2").arg(jetzt + n).arg(anhang.endung()));
        if (neuSchreiben(pfad, anhang.audio))
            return pfad;
        // Another number helps only against a taken name; any other failure would repeat, so the
        // loop ends at once. With `jetzt` = 5000 the names tried run from 5000 to 5099.
        if (errno != EEXIST)
            break;
    }
    fehler = QStringLiteral("Datei nicht schreibbar");
    return std::nullopt;
}

void SprachWiedergabe::fehlgeschlagen(const QString &fehler)
{
    CrashLog::note(QStringLiteral("SPRACHE Wiedergabe fehlgeschlagen: %1").arg(fehler));
}

QCoro::Task<> SprachWiedergabe::spielen(qint64 id, SprachAnhang anhang)
{
    const AsyncMutex::Guard reihe = co_await m_reihe.lock();
    // Read before `stopGesperrt`, which clears the id. Afterwards a second tap on the playing
    // message could not be told from a new request and would start it again.
    const bool schonDran = m_spielendeId.value() == id;
    co_await stopGesperrt();
    if (schonDran)
        co_return;

    if (!anhang.inhaltPasst()) {
        fehlgeschlagen(QStringLiteral("Inhalt passt nicht zu %1").arg(anhang.mime));
        co_return;
    }
    QString fehler;
    const std::optional<QString> datei = schreiben(anhang, fehler);
    if (!datei) {
        fehlgeschlagen(fehler);
        co_return;
    }
    m_datei = *datei;

    // A coroutine cannot `co_await` inside a catch handler, so the exception is kept and the stop
    // runs after the block.
    std::exception_ptr ausnahme;
    try {
        if (!m_player) {
            std::shared_ptr<PlayerController> neu = m_fabrik();
            co_await neu->init();
            // Stored only once `init` has succeeded; after a failed one `m_player` stays null and
            // the next message makes a new player.
            m_player = std::move(neu);
        }
        const std::shared_ptr<PlayerController> player = m_player;
        m_abo << connect(player.get(), &PlayerController::completed, this, [this](bool fertig) {
            // This `stop` waits for `m_reihe`. A report that arrives while `open` is still running
            // therefore takes effect after `spielen` has let go of the lock.
            if (fertig)
                startDetached(stop());
        }) << connect(player.get(), &PlayerController::error, this, [this](const QString &text) {
            fehlgeschlagen(text);
            startDetached(stop());
        });
        // Set before `open`, so observers see the message as current while it is still opening.
        m_spielendeId.set(id);
        co_await player->open(m_datei);
    } catch (...) {
        ausnahme = std::current_exception();
    }
    if (ausnahme) {
        fehlgeschlagen(fehlerText(ausnahme));
        co_await stopGesperrt();
    }
}

QCoro::Task<> SprachWiedergabe::stop()
{
    const AsyncMutex::Guard reihe = co_await m_reihe.lock();
    co_await stopGesperrt();
}

// The caller must hold `m_reihe`. `spielen` calls this and not `stop`, which would wait for the
// lock `spielen` itself holds.
QCoro::Task<> SprachWiedergabe::stopGesperrt()
{
    m_spielendeId.set(std::nullopt);
    // Disconnected before the player stops, so that a report caused by stopping does not start
    // another `stop`.
    for (const QMetaObject::Connection &verbindung : std::as_const(m_abo))
        disconnect(verbindung);
    m_abo.clear();
    const QString datei = std::exchange(m_datei, QString());
    const std::shared_ptr<PlayerController> player = m_player;
    if (player) {
        // A failing stop is swallowed so that the file is still deleted below.
        try {
            co_await player->stop();
        } catch (...) {
        }
    }
    // Only this one file: the folder itself is never emptied.
    if (!datei.isEmpty())
        QFile::remove(datei);
}

} // namespace tolvek
