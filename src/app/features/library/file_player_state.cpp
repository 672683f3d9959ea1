#include "features/library/file_player_state.h"

#include "core/library/share_redirect.h"
#include "core/metadata/workload_gate.h"
#include "core/playback/buffer_tuner.h"
#include "core/player/player_settings.h"
#include "core/utils/clock.h"
#include "core/utils/detached_task.h"
#include "core/utils/mask.h"
#include "core/utils/scheduler.h"
#include "core/xtream/adress_wahl.h"
#include "player/media_kit_player_controller.h"
#include "player/wiedergabe_hilfen.h"

#include <QFileInfo>
#include <QPointer>
#include <QUrl>

namespace tolvek {

namespace {

std::unique_ptr<PlayerController> eigenerSpieler(PlayerAdressen adressen)
{
    MediaKitPlayerOptionen optionen;
    optionen.reliableDecode = PlayerServices{}.completed().settings->safeFilmDecoder();
    optionen.adressen = adressen;
    return std::make_unique<MediaKitPlayerController>(std::move(optionen));
}

} // namespace

QString dateiTitel(const QString &file, const QString &url, const QString &title)
{
    if (!title.isEmpty())
        return title;
    if (!file.isEmpty())
        return QFileInfo(file).fileName();
    const QString pfad = QUrl(url).path(QUrl::FullyEncoded);
    const QString letztes = pfad.section(QLatin1Char('/'), -1);
    if (letztes.isEmpty())
        return url;
    return QUrl::fromPercentEncoding(letztes.toUtf8());
}

FilePlayerState::FilePlayerState(const QString &file, const QString &url, QMap<QString, QString> headers,
                                 FilePlayerUmgebung umgebung, QObject *parent)
    : WiedergabeBasis(
          // A local file plays through the local file rule; a share's address only through the library's schemes,
          // so that an address from a server's listing cannot lead the engine anywhere else.
          [umgebung, adressen = file.isEmpty() ? PlayerAdressen::Bibliothek : PlayerAdressen::Lokal] {
              return umgebung.controller ? umgebung.controller(adressen) : eigenerSpieler(adressen);
          },
          false, umgebung.clock ? *umgebung.clock : Clock::system(),
          umgebung.scheduler ? *umgebung.scheduler : Scheduler::system(), AdressWahl::instance(), {}, parent),
      m_ziel(file.isEmpty() ? url : file), m_netz(file.isEmpty()), m_headers(std::move(headers))
{
    // The engine and its tuner are made with the state: the page builds the video view before the start.
    halter().player();
    halter().tuner();
    abonnieren();
}

FilePlayerState::~FilePlayerState()
{
    wiedergabeEnde();
}

QCoro::Task<> FilePlayerState::starten()
{
    if (m_gestartet)
        co_return;
    m_gestartet = true;
    QPointer<FilePlayerState> self(this);
    // The engine stays until it has answered, also when the page goes meanwhile.
    const std::shared_ptr<PlayerController> player = halter().vorhanden();
    QCoro::Task<Einrichtung> einrichtung = einrichten();
    const Einrichtung eingerichtet = co_await std::move(einrichtung);
    if (!self)
        co_return;
    if (!eingerichtet.bereit) {
        // Without an engine its reason came on the error stream; any other failure shows.
        if (eingerichtet.fehler)
            onError(*eingerichtet.fehler);
        co_return;
    }
    emit bereit();
    halter().tuner().started();
    try {
        QString ziel = m_ziel;
        if (m_netz) {
            // The engine would take the sign-in along to wherever the share redirects.
            QCoro::Task<ShareZiel> aufloesen = shareZielAufloesen(m_ziel, m_headers);
            const ShareZiel share = co_await std::move(aufloesen);
            if (!self)
                co_return;
            if (share.fehler) {
                onError(*share.fehler);
                co_return;
            }
            ziel = share.adresse;
        }
        QCoro::Task<> oeffnen = player->open(ziel, m_headers);
        co_await std::move(oeffnen);
    } catch (const PlayerZustandsFehler &) {
        // No engine: its reason came on the error stream.
    } catch (const std::exception &e) {
        if (self)
            onError(QString::fromUtf8(e.what()));
    }
}

void FilePlayerState::seek(Dauer stelle)
{
    startDetached(springen(halter().vorhanden(), stelle));
}

void FilePlayerState::onPlaying(bool playing)
{
    m_playing = playing;
    if (playing) {
        m_fehler.reset();
        if (!m_gezaehlt) {
            m_gezaehlt = true;
            WorkloadGate::instance().playbackStarted();
        }
    }
    emit geaendert();
}

void FilePlayerState::onBuffering(bool buffering)
{
    if (buffering && !m_buffering)
        halter().tuner().stalled();
    m_buffering = buffering;
    emit geaendert();
}

void FilePlayerState::onError(const QString &text)
{
    if (istSchwarzbild(text))
        return;
    m_fehler = maskiereZugangsdaten(text);
    emit geaendert();
}

void FilePlayerState::onPosition(Dauer position)
{
    m_position = position;
    emit geaendert();
}

void FilePlayerState::onDuration(Dauer dauer)
{
    m_dauer = dauer;
    emit geaendert();
}

void FilePlayerState::onCompleted(bool fertig)
{
    if (fertig)
        wiedergabeEnde();
}

void FilePlayerState::wiedergabeEnde()
{
    if (!m_gezaehlt)
        return;
    m_gezaehlt = false;
    WorkloadGate::instance().playbackStopped();
}

} // namespace tolvek
