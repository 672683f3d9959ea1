#include "features/library/file_player_state.h"

#include "core/config/app_settings.h"
#include "core/library/share_redirect.h"
#include "core/metadata/workload_gate.h"
#include "core/playback/buffer_tuner.h"
#include "core/player/player_settings.h"
#include "core/utils/clock.h"
#include "core/utils/detached_task.h"
#include "core/utils/mask.h"
#include "core/utils/scheduler.h"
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
    : QObject(parent), m_ziel(file.isEmpty() ? url : file), m_netz(file.isEmpty()), m_headers(std::move(headers)),
      m_scheduler(umgebung.scheduler ? umgebung.scheduler : &Scheduler::system()),
      m_halter(
          // A local file plays through the local file rule; a share's address only through the library's schemes,
          // so that an address from a server's listing cannot lead the engine anywhere else.
          [umgebung, adressen = file.isEmpty() ? PlayerAdressen::Bibliothek : PlayerAdressen::Lokal] {
              return umgebung.controller ? umgebung.controller(adressen) : eigenerSpieler(adressen);
          },
          false, umgebung.clock ? *umgebung.clock : Clock::system(), *m_scheduler)
{
    // The engine and its tuner are made with the state: the page builds the video view before the start.
    PlayerController *c = &m_halter.player();
    m_halter.tuner();
    connect(c, &PlayerController::playingChanged, this, &FilePlayerState::onPlaying);
    connect(c, &PlayerController::bufferingChanged, this, &FilePlayerState::onBuffering);
    connect(c, &PlayerController::error, this, &FilePlayerState::onError);
    connect(c, &PlayerController::positionChanged, this, [this](Dauer position) {
        m_position = position;
        emit geaendert();
    });
    connect(c, &PlayerController::durationChanged, this, [this](Dauer dauer) {
        m_dauer = dauer;
        emit geaendert();
    });
    connect(c, &PlayerController::completed, this, [this](bool fertig) {
        if (fertig)
            wiedergabeEnde();
    });
}

FilePlayerState::~FilePlayerState()
{
    m_halter.player().disconnect(this);
    wiedergabeEnde();
    m_halter.freigeben();
}

QCoro::Task<> FilePlayerState::starten()
{
    if (m_gestartet)
        co_return;
    m_gestartet = true;
    QPointer<FilePlayerState> self(this);
    std::shared_ptr<PlayerController> player = m_halter.vorhanden();
    try {
        QCoro::Task<> init = player->init();
        co_await std::move(init);
        if (!self)
            co_return;
        QCoro::Task<> lautstaerke = player->setVolume(AppSettings::instance().playerVolume);
        co_await std::move(lautstaerke);
        if (!self)
            co_return;
        emit bereit();
        m_halter.tuner().started();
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
    startDetached(springen(m_halter.vorhanden(), stelle));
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
        m_halter.tuner().stalled();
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

void FilePlayerState::wiedergabeEnde()
{
    if (!m_gezaehlt)
        return;
    m_gezaehlt = false;
    WorkloadGate::instance().playbackStopped();
}

} // namespace tolvek
