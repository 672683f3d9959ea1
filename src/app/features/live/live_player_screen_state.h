#pragma once

#include "core/models/epg_entry.h"
#include "core/models/live_channel.h"
#include "features/live/kurz_programm.h"
#include "features/live/leisten_uhr.h"
#include "features/live/live_bild_uhr.h"
#include "features/live/live_neuversuch.h"
#include "features/live/live_uebergabe.h"
#include "features/live/live_variants.h"
#include "features/live/live_zapper.h"
#include "features/live/live_zeitversatz.h"
#include "player/wiedergabe_basis.h"
#include "root/lifecycle_observer.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace tolvek {

class AdressWahl;
class Clock;
class EpgRepository;
class L;
class LiveAufnahme;
class LiveMessung;
class LiveStufen;
class PictureMotion;
class PlayerController;
class Scheduler;
class StandstillWatch;

/// What the live player works with. Empty members take the program's own.
struct LivePlayerUmgebung
{
    /// Makes the player on first use; empty: the engine player for live use, with reliable decoding as the
    /// settings choose.
    std::function<std::unique_ptr<PlayerController>()> controller;
    Clock *clock = nullptr;
    Scheduler *scheduler = nullptr;
    AdressWahl *adressWahl = nullptr;
    /// Whether the application is in the background; empty: the player registry's flag.
    std::function<bool()> imHintergrund;
    /// Asks whether the provider's server answers: true yes, false not reachable, none undecided. Empty: the
    /// account request of the current access (`frageAdresse`).
    std::function<QCoro::Task<std::optional<bool>>()> frageAdresse;
    /// The short programme guide of a channel, at most `limit` entries; empty on any failure. Empty: the
    /// provider of the current access.
    std::function<QCoro::Task<QList<EpgEntry>>(qint64 streamId, int limit)> kurzEpg;
    /// The catch-up address of `streamId` from `start` for `minutes`. Empty: `XtreamClient::timeshiftUrl` of the
    /// current access.
    std::function<QString(qint64 streamId, const QDateTime &start, int minutes)> archivAdresse;
    /// The store the programme-guide grid opened over the player reads. None: the program's own.
    EpgRepository *guideEpg = nullptr;
    /// The quality variant of the start channel to open first, as the preview it opens from played it; empty: the
    /// remembered or the automatic choice.
    std::optional<LiveChannel> startVariante;
    /// The preview's stream of `startVariante`, which the player goes on with instead of opening it anew.
    std::optional<LiveUebergabe> uebernahme;
};

/// The full-screen live player without its widgets: plays the channel its `LiveZapper` stands on, watches for the
/// first picture, retries, falls back to another quality variant, reconnects when a stream ends, measures the
/// stream and returns to live after the application was in the background. Pause and archive are
/// `LiveZeitversatz`'s, the no-picture clock and its retry ladder `LiveBildUhr`'s, the steps between variants on
/// stalls and calm `LiveStufen`'s, whether the picture moves `PictureMotion`'s; the engine, the opening, the engine's
/// reports and the address check are the general layer's (`WiedergabeBasis`). Deleting it closes the player.
class LivePlayerScreenState : public WiedergabeBasis
{
    Q_OBJECT
public:
    static constexpr qint64 kErsteFristMs = 5'000;
    static constexpr qint64 kOverlayMs = LeistenUhr::kSichtbarMs;

    /// Starts playing `channels[startIndex]` at once.
    LivePlayerScreenState(QList<LiveChannel> channels, int startIndex, QList<LiveChannel> allChannels,
                          LivePlayerUmgebung umgebung = {}, QObject *parent = nullptr);
    ~LivePlayerScreenState() override;

    /// The channel that plays: the chosen variant when one is set, else the list entry.
    const LiveChannel &channel() const { return m_varianten.spielt(); }
    int index() const { return m_zapper->index(); }
    const std::optional<QString> &errorText() const { return m_errorText; }
    /// The channel's source (a portal) made no address of its stream: the error says so, and `tune` asks again.
    bool quelleFehlt() const;
    /// The engine buffers, or the stream is being opened again after it ended or moved.
    bool buffering() const { return m_buffering || m_wiederOeffnen; }
    /// A stream is being opened: from the start, a tune or a switch of variant or address until its first picture
    /// or a verdict.
    bool oeffnet() const { return !channels().isEmpty() && !m_bildUhr->bildGesehen() && !m_errorText; }
    /// The stream that played dropped (it ended, its connection closed, its picture stands still) and is being
    /// opened again until it plays or the user leaves it.
    bool abgerissen() const { return m_abgerissen; }
    /// The stream delivers and plays on, but its picture stands: from its first picture until its frames follow one
    /// another, and whenever they stop following.
    bool bildSteht() const;
    /// Whether the screen shows its ring.
    bool ring() const { return buffering() || oeffnet() || m_abgerissen || bildSteht(); }
    bool playing() const { return m_playing; }
    bool pictureSeen() const { return m_bildUhr->bildGesehen(); }
    int retries() const { return m_bildUhr->retries(); }
    /// The address last handed to the player.
    const std::optional<QString> &currentAddress() const { return aktuelleAdresse(); }
    const std::optional<QDateTime> &timeshiftStart() const { return m_zeit.archivStart(); }
    const QList<LiveChannel> &channels() const { return m_zapper->channels(); }
    /// The store of the programme-guide grid opened over the player; null for the program's own.
    EpgRepository *guideEpg() const { return m_umgebung.guideEpg; }
    /// "<position> / <count>  •  <name>" of the channel that plays; it follows a zap at once.
    QString titel() const;

    bool overlayVisible() const { return m_leisten->sichtbar(); }
    /// Shows the bars for the next 5 seconds.
    void showOverlay() { m_leisten->zeigen(); }
    /// The mouse moved: shown bars stay 5 seconds more, hidden ones show.
    void bumpOverlay() { m_leisten->anstossen(); }

    /// Moves `richtung` (+1 or -1) through the channel list, wrapping at its ends, and tunes 180 ms after the
    /// last of several quick moves.
    void zap(int richtung) { m_zapper->zap(richtung); }
    /// A wheel event with Qt's vertical angle; it zaps by the rules of `ZapGesten`.
    void rollen(int winkelY) { m_zapper->rollen(winkelY); }
    /// A finished horizontal swipe at `pixelProSekunde`; it zaps by the rules of `ZapGesten`.
    void wischen(double pixelProSekunde) { m_zapper->wischen(pixelProSekunde); }

    /// The short programme guide of the channel that plays; empty until it arrived.
    const QList<EpgEntry> &programme() const { return m_programm->eintraege(); }
    /// Fetches the programme guide of the channel that plays; only the newest fetch is shown.
    QCoro::Task<> loadEpg();
    /// The now line and, when one follows, the next line; `liveNoEpg` alone without entries.
    QStringList buildEpgLines(const L &texte) const { return m_programm->zeilen(texte); }
    /// The first programme entry that runs now.
    std::optional<EpgEntry> laufenderEintrag() const { return m_programm->laufend(); }

    bool paused() const { return m_zeit.pausiert(); }
    /// Pauses; resumes live, or, on a channel with an archive variant that was paused live, plays the archive from
    /// the pause point.
    QCoro::Task<> togglePause();

    /// What a restart of the running programme did.
    struct Neustart
    {
        enum Art { keinArchiv, keineSendung, gestartet } art;
        /// The programme that plays from its start.
        QString titel;
    };
    /// Plays the running programme from its start out of the archive, unless the channel has no archive variant
    /// or no programme runs.
    QCoro::Task<Neustart> restartProgramme();

    /// The recording of the channel that plays, started and stopped from this screen; it outlives the screen.
    LiveAufnahme &aufnahme() const { return *m_aufnahme; }

    /// The quality variants of the channel among all live channels, best first.
    QList<LiveChannel> variants() const { return m_varianten.alle(); }
    /// The variants that take part in the automatic choice, in the same order.
    QList<LiveChannel> automatikVarianten() const { return m_varianten.automatisch(); }
    /// No variant takes part in the automatic choice, or the playing one does not.
    bool automatikAus() const { return m_varianten.automatikAus(); }
    /// The first variant with an archive; none when no variant has one.
    std::optional<LiveChannel> archiveVariant() const { return m_varianten.archiv(); }
    /// A no-picture fallback or a hand pick happened since the last tune.
    bool variantLocked() const { return m_varianten.gesperrt(); }
    /// The group key of the channel's variants, under which the variant stores keep them.
    QString baseKey() const { return m_varianten.schluessel(); }

    /// The user picked `variant` in the sheet of the channel with the group key `key`: it is remembered for that
    /// channel, and while that channel plays it plays and stays until the next tune.
    QCoro::Task<> waehleVonHand(QString key, LiveChannel variant);
    /// The user ticked (or unticked) `variant` of the channel with the group key `key` for the automatic choice.
    QCoro::Task<> setzeAutomatik(QString key, LiveChannel variant, bool ticked);

    /// The player; made on first use.
    PlayerController &controller();
    /// A video view of the player, owned by the caller; only once `playerBereit` was sent. The first is the
    /// preview's view when the preview handed its stream over with it.
    QWidget *buildVideo();
    /// Whether `playerBereit` was sent: an engine made before may be ready while the state is still being built,
    /// before anyone listens.
    bool playerIstBereit() const { return m_playerBereit; }

    void didChangeAppLifecycleState(LebensPhase phase);

    /// Tunes the current channel afresh: a start on its starting variant with a new no-picture clock.
    QCoro::Task<> tune();
    /// Another page covers the player: its stream stops, so that it is neither heard nor holds a connection of the
    /// account, until `aufdecken`.
    void zudecken();
    /// The player is on top again: it tunes `kanal` when the covering page chose one of its list, else the
    /// channel it played.
    QCoro::Task<> aufdecken(std::optional<LiveChannel> kanal);
    /// Leaves the archive and plays the channel live again.
    QCoro::Task<> goLive();
    /// Plays the archive of `streamId` from `start` for `minutes`.
    QCoro::Task<> openTimeshift(QDateTime start, int minutes, qint64 streamId);

signals:
    /// The shown state changed.
    void geaendert();
    /// The player is initialised; video views may be built now.
    void playerBereit();
    /// A zap or a tune: what was shown for the channel before (its quality sheet) is stale.
    void kanalWechsel();

private:
    QCoro::Task<> start();
    /// What every tune and the takeover of the preview's stream begin with: a fresh opening of the channel.
    void kanalBeginnen();
    /// Goes on with the stream the preview handed over, opened at `adresse`, as with a stream that has delivered.
    void weiterspielen(const QString &adresse);
    QCoro::Task<> oeffne(QString address);
    void neueOeffnung();
    void oeffnungBeenden();
    void armWatchdog();
    void bildUhrStellen(qint64 ms);
    QCoro::Task<> keinBild();
    QCoro::Task<> neuVersuchen();
    bool adresseKannNochWechseln() const;
    QCoro::Task<bool> adresseBelasten(bool istFehler);
    QCoro::Task<> aufErsatzOeffnen(QString ersatz);
    QCoro::Task<> reconnect();
    /// The stream that played has dropped for `grund`: it is reopened under the no-picture rules.
    void abriss(const QString &grund);
    /// `ausUrteil`: called by a no-picture verdict, not by a failure of the stream.
    QCoro::Task<> failover(bool ausUrteil);
    QCoro::Task<> nichtsMehr();
    QCoro::Task<> openVariant(LiveChannel variant);
    QCoro::Task<> switchVariant(LiveChannel variant, QString grund = QStringLiteral("?"));

    /// The engine's reports.
    void onPlaying(bool playing) override;
    void onBuffering(bool buffering) override;
    void onError(const QString &text) override;
    void onPosition(Dauer position) override;
    void onFramePosition(Dauer position) override;
    void onCompleted(bool fertig) override;
    /// The first picture or sound of the opening.
    void onLiefert() override;
    QCoro::Task<> spielerFehler(QString text);

    void nachZap();
    int startBufferSecs();
    qint64 jetztMs() const;

    const QList<LiveChannel> m_allChannels;
    LivePlayerUmgebung m_umgebung;
    LiveZapper *m_zapper;

    LiveVariants m_varianten;
    bool m_wentAway = false;
    bool m_buffering = false;
    bool m_playing = false;
    std::optional<QString> m_errorText;
    bool m_playerBereit = false;
    /// The preview's view of the handed player until `buildVideo` gives it out.
    QPointer<QWidget> m_uebernommenesBild;
    /// The no-picture clock of the opening and its retries.
    LiveBildUhr *m_bildUhr;
    LiveNeuversuch m_neuversuch;
    /// The start is through and may tune; a zap before waits for it.
    bool m_bereit = false;
    /// Shows the ring while the stream is opened again after it ended or moved, until it delivers or fails.
    bool m_wiederOeffnen = false;
    StandstillWatch *m_wache;
    PictureMotion *m_bewegung;
    LiveMessung *m_messung;
    /// Set by a dropped stream until a picture comes again or the user tunes; its reopenings never give up.
    bool m_abgerissen = false;
    LiveStufen *m_stufen;

    LeistenUhr *m_leisten;
    KurzProgramm *m_programm;
    LiveZeitversatz m_zeit;
    LiveAufnahme *m_aufnahme;
};

} // namespace tolvek
