#include "features/live/live_player_screen_state.h"

#include "core/config/app_settings.h"
#include "core/config/app_texte.h"
#include "core/diagnostics/crash_log.h"
#include "core/metadata/variant_auswahl.h"
#include "core/metadata/variant_memory.h"
#include "core/metadata/workload_gate.h"
#include "core/playback/adress_probe.h"
#include "core/playback/adress_pruefung.h"
#include "core/playback/buffer_tuner.h"
#include "core/playback/player_registry.h"
#include "core/utils/clock.h"
#include "core/utils/detached_task.h"
#include "core/utils/scheduler.h"
#include "core/xtream/adress_wahl.h"
#include "core/xtream/xtream_client.h"
#include "features/live/live_aufnahme.h"
#include "features/live/live_messung.h"
#include "features/live/live_stufen.h"
#include "features/live/picture_motion.h"
#include "features/live/standstill_watch.h"
#include "features/live/varianten_index.h"
#include "l10n/app_localizations.h"
#include "player/media_kit_player_controller.h"

namespace tolvek {

namespace {

QCoro::Task<> anhalten(QPointer<PlayerController> player)
{
    if (!player)
        co_return;
    try {
        co_await player->stop();
    } catch (const PlayerZustandsFehler &) {
        // a player without an engine plays nothing
    }
}

QCoro::Task<std::optional<bool>> kontoFragen(Scheduler *scheduler)
{
    const std::optional<bool> antwort = co_await frageAdresse(AppSettings::instance().xtreamConfig(), *scheduler);
    co_return antwort;
}

QCoro::Task<QList<EpgEntry>> anbieterEpg(qint64 streamId, int limit)
{
    const XtreamClient client(AppSettings::instance().xtreamConfig());
    const ProviderResult<QList<EpgEntry>> ergebnis = co_await client.getShortEpg(streamId, limit);
    co_return ergebnis.ok() ? ergebnis.value : QList<EpgEntry>{};
}

// The player's own maker, or the engine player for live use with reliable decoding as the settings choose.
PlayerHalter::Machen liveSpielerMachen(PlayerHalter::Machen eigener)
{
    if (eigener)
        return eigener;
    return [] {
        MediaKitPlayerOptionen optionen;
        optionen.live = true;
        optionen.reliableDecode = AppSettings::instance().safeLiveDecoder;
        return std::make_unique<MediaKitPlayerController>(optionen);
    };
}

Clock &uhrAus(const LivePlayerUmgebung &umgebung)
{
    return umgebung.clock ? *umgebung.clock : Clock::system();
}

Scheduler &planAus(const LivePlayerUmgebung &umgebung)
{
    return umgebung.scheduler ? *umgebung.scheduler : Scheduler::system();
}

AdressWahl &wahlAus(const LivePlayerUmgebung &umgebung)
{
    return umgebung.adressWahl ? *umgebung.adressWahl : AdressWahl::instance();
}

// The caller's question, or the account request of the current access.
AdressPruefung::Frage frageAus(const LivePlayerUmgebung &umgebung)
{
    if (umgebung.frageAdresse)
        return umgebung.frageAdresse;
    Scheduler *scheduler = &planAus(umgebung);
    return [scheduler] { return kontoFragen(scheduler); };
}

} // namespace

LivePlayerScreenState::LivePlayerScreenState(QList<LiveChannel> channels, int startIndex,
                                             QList<LiveChannel> allChannels, LivePlayerUmgebung umgebung,
                                             QObject *parent)
    : WiedergabeBasis(liveSpielerMachen(umgebung.controller), true, uhrAus(umgebung), planAus(umgebung),
                      wahlAus(umgebung), frageAus(umgebung), parent),
      m_allChannels(std::move(allChannels)), m_umgebung(std::move(umgebung)),
      m_zapper(new LiveZapper(std::move(channels), startIndex, clock(), scheduler(), this)),
      m_varianten(m_zapper->eintrag(), m_umgebung.startVariante, clock().monotonicMs()),
      m_bildUhr(new LiveBildUhr(clock(), scheduler(), this))
{
    if (!m_umgebung.imHintergrund)
        m_umgebung.imHintergrund = [] { return PlayerRegistry::weg(); };
    if (!m_umgebung.kurzEpg)
        m_umgebung.kurzEpg = anbieterEpg;
    if (!m_umgebung.archivAdresse) {
        m_umgebung.archivAdresse = [](qint64 streamId, const QDateTime &start, int minutes) {
            return XtreamClient(AppSettings::instance().xtreamConfig()).timeshiftUrl(streamId, start, minutes);
        };
    }
    // The handed stream is the start variant's: the player goes on with it.
    if (m_umgebung.uebernahme && m_umgebung.uebernahme->player) {
        halter().uebernehmen(m_umgebung.uebernahme->player);
        m_uebernommenesBild = m_umgebung.uebernahme->bild;
    }
    connect(m_bildUhr, &LiveBildUhr::keinBild, this, [this] { startDetached(keinBild()); });
    connect(m_zapper, &LiveZapper::gezappt, this, &LivePlayerScreenState::nachZap);
    // Before the start has tuned, it tunes the channel shown by then.
    connect(m_zapper, &LiveZapper::tunen, this, [this] {
        if (m_bereit)
            startDetached(tune());
    });
    m_wache = new StandstillWatch(scheduler(), this);
    connect(m_wache, &StandstillWatch::stalled, this,
            [this] { abriss(QStringLiteral("Bild steht seit %1 s").arg(StandstillWatch::kStillMs / 1000)); });
    m_bewegung = new PictureMotion(clock(), scheduler(), this);
    connect(m_bewegung, &PictureMotion::changed, this, &LivePlayerScreenState::geaendert);
    m_messung = new LiveMessung([this]() -> PlayerController & { return controller(); },
                                [this] { return aktuelleAdresse().value_or(QString()); }, oeffnung(), adressWahl(),
                                scheduler(), clock(), this);
    connect(m_messung, &LiveMessung::gemessen, this, &LivePlayerScreenState::geaendert);
    m_stufen = new LiveStufen(m_varianten, halter(), oeffnung(), m_zeit, clock(), scheduler(), this);
    connect(m_stufen, &LiveStufen::wechseln, this, [this](const LiveChannel &variante, const QString &grund) {
        startDetached(switchVariant(variante, grund));
    });
    connect(m_stufen, &LiveStufen::varianteVerurteilt, m_messung, &LiveMessung::neueVariante);
    m_aufnahme = new LiveAufnahme(clock(), this);
    m_leisten = new LeistenUhr(scheduler(), this);
    connect(m_leisten, &LeistenUhr::geaendert, this, &LivePlayerScreenState::geaendert);
    m_programm = new KurzProgramm(m_umgebung.kurzEpg, clock(), this);
    connect(m_programm, &KurzProgramm::geaendert, this, &LivePlayerScreenState::geaendert);
    connect(m_aufnahme, &LiveAufnahme::geaendert, this, &LivePlayerScreenState::geaendert);
    WorkloadGate::instance().playbackStarted();
    // The upgrade timer is armed by every tune, the first one included, once the variants are known.
    startDetached(start());
}

bool LivePlayerScreenState::bildSteht() const
{
    // Between a zap and its tune the picture is the channel's left; paused it stands as it should.
    return oeffnung().aktiv() && m_bildUhr->bildGesehen() && !m_zeit.pausiert() && !m_errorText && !m_bewegung->moves();
}

QString LivePlayerScreenState::titel() const
{
    return QStringLiteral("%1 / %2  •  %3").arg(index() + 1).arg(channels().size()).arg(channel().name());
}

void LivePlayerScreenState::nachZap()
{
    m_varianten.neuerEintrag(m_zapper->eintrag());
    // A zap wins over every verdict of the channel left: its clock stops now, not when the new one is tuned.
    oeffnungBeenden();
    emit kanalWechsel();
    emit geaendert();
}

QCoro::Task<> LivePlayerScreenState::loadEpg()
{
    return m_programm->laden(channel().streamId());
}

LivePlayerScreenState::~LivePlayerScreenState()
{
    WorkloadGate::instance().playbackStopped();
    m_messung->anhalten();
    m_bildUhr->anhalten();
    m_stufen->anhalten();
    m_leisten->anhalten();
    m_zapper->abbrechen();
    // No report of the engine reaches the closing player; the general layer releases the engine.
    if (PlayerController *p = player())
        p->disconnect(this);
    // A handed view that was never shown goes with the player it belongs to.
    delete m_uebernommenesBild;
    // A recording started from the player is not the player's: it keeps running.
}

PlayerController &LivePlayerScreenState::controller()
{
    return halter().player();
}

QWidget *LivePlayerScreenState::buildVideo()
{
    if (QWidget *bild = m_uebernommenesBild.data()) {
        m_uebernommenesBild.clear();
        return bild;
    }
    return controller().buildVideo(false);
}

int LivePlayerScreenState::startBufferSecs()
{
    return controller().bufferSecs();
}

qint64 LivePlayerScreenState::jetztMs() const
{
    return clock().monotonicMs();
}

QCoro::Task<> LivePlayerScreenState::start()
{
    QPointer<LivePlayerScreenState> self(this);
    // Subscribed before `init`: a player without an engine says why on its error stream.
    abonnieren();
    const Einrichtung einrichtung = co_await einrichten();
    // No engine: nothing plays, and its reason is shown.
    if (!self || !einrichtung.bereit)
        co_return;
    m_playerBereit = true;
    emit playerBereit();
    if (channels().isEmpty())
        co_return;

    co_await VariantMemory::instance().init();
    if (!self)
        co_return;
    co_await VariantAuswahl::instance().init();
    if (!self)
        co_return;
    // The index may be built on a worker; the state can be gone when it arrives.
    std::shared_ptr<const VariantenIndex> index = co_await VariantenIndex::fuer(m_allChannels);
    if (!self)
        co_return;
    m_varianten.setIndex(std::move(index));
    m_varianten.gemerkteNehmen();
    m_bereit = true;
    emit geaendert();
    if (m_umgebung.uebernahme && halter().vorhanden() == m_umgebung.uebernahme->player) {
        const QString adresse = m_umgebung.uebernahme->adresse;
        m_umgebung.uebernahme.reset();
        weiterspielen(adresse);
        co_return;
    }
    m_umgebung.uebernahme.reset();
    co_await tune();
}

QCoro::Task<> LivePlayerScreenState::oeffne(QString address)
{
    const int nr = oeffnung().nr();
    QPointer<LivePlayerScreenState> self(this);
    // A reopening the user did not ask for keeps a pause.
    const Oeffnungsausgang ausgang = co_await adresseOeffnen(address, !m_zeit.pausiert(), std::nullopt);
    if (!self || !ausgang.fehler || !oeffnung().istAktuell(nr))
        co_return;
    const QString text = *ausgang.fehler;
    if (ausgang.ausgang != Ausgang::abgelehnt && ausgang.ausgang != Ausgang::quelleFehlt) {
        co_await spielerFehler(text); // a failed open is the stream's failure like an engine error
        co_return;
    }
    // An address the player refuses stays refused, and a source that made no address is asked again when the user
    // retries: no retries of its own, and the reason at once.
    m_bildUhr->anhalten();
    oeffnung().aufgeben();
    m_wiederOeffnen = false;
    m_abgerissen = false;
    m_errorText = text;
    emit geaendert();
}

void LivePlayerScreenState::neueOeffnung()
{
    oeffnung().beginnen();
    m_messung->neueOeffnung(channel().streamId());
    m_wiederOeffnen = false;
    m_wache->setOn(false);
    m_stufen->ruheAbbrechen(); // the calm of the stream before; the first picture arms it again
}

void LivePlayerScreenState::oeffnungBeenden()
{
    oeffnung().beenden();
    m_bildUhr->anhalten();
    m_stufen->ruheAbbrechen();
    m_wache->setOn(false);
}

QCoro::Task<> LivePlayerScreenState::tune()
{
    if (channels().isEmpty())
        co_return;
    m_varianten.startWaehlen();
    kanalBeginnen();
    armWatchdog();
    halter().tuner().started();
    const QString name = channel().name();
    const QString address = channel().url();
    const qint64 vorher = jetztMs();
    QPointer<LivePlayerScreenState> self(this);
    co_await oeffne(address);
    if (!self)
        co_return;
    CrashLog::note(QStringLiteral("ZAPP-TEILE open=%1ms — %2").arg(jetztMs() - vorher).arg(name));
}

void LivePlayerScreenState::kanalBeginnen()
{
    emit kanalWechsel();
    showOverlay();
    m_varianten.getunt(jetztMs());
    m_messung->neueVariante();
    m_stufen->getunt();
    m_zeit.live();
    m_abgerissen = false;
    neueOeffnung();
    m_neuversuch.fallbackFrei();
    m_neuversuch.entlastet();
    m_errorText.reset();
    m_programm->leeren();
    emit geaendert();
    startDetached(loadEpg());
}

void LivePlayerScreenState::weiterspielen(const QString &adresse)
{
    kanalBeginnen();
    adresseUebernommen(adresse);
    m_bildUhr->vonVorn();
    m_bildUhr->ohneStart();
    CrashLog::note(QStringLiteral("ZAPPEN → %1 (weiter aus der Vorschau, Vorrat %2s)")
                       .arg(channel().name())
                       .arg(startBufferSecs()));
    halter().tuner().started();
    // The preview's short buffer gives way to the player's.
    halter().pufferAnheben(startBufferSecs());
    // The stream delivers already: no clock waits for its picture, and it counts as playing and moving.
    onLiefert();
    m_bewegung->assumeMoving();
    onPlaying(true);
}

void LivePlayerScreenState::zudecken()
{
    // No verdict, reconnect or variant step acts on the stopped stream.
    oeffnungBeenden();
    m_zapper->abbrechen();
    m_abgerissen = false;
    m_wiederOeffnen = false;
    emit geaendert();
    if (const std::shared_ptr<PlayerController> &player = halter().vorhanden())
        startDetached(anhalten(QPointer<PlayerController>(player.get())));
}

QCoro::Task<> LivePlayerScreenState::aufdecken(std::optional<LiveChannel> kanal)
{
    if (kanal && m_zapper->springen(kanal->streamId()))
        m_varianten.neuerEintrag(m_zapper->eintrag());
    if (m_bereit)
        co_await tune();
}

void LivePlayerScreenState::didChangeAppLifecycleState(LebensPhase phase)
{
    switch (phase) {
    case LebensPhase::resumed:
        if (m_wentAway && !channels().isEmpty()) {
            m_wentAway = false;
            startDetached(goLive());
        }
        break;
    case LebensPhase::inactive:
        break;
    default:
        if (PlayerRegistry::istWeg(phase)) {
            m_wentAway = true;
            m_wache->setOn(false); // the registry stops the stream; the return opens it afresh
        }
        break;
    }
}

} // namespace tolvek
