/*
 * Builds the page of one film and keeps its widgets in step with VodDetailState, which holds the
 * film's data, mark and download, and with the FilmPlayerState inside it, which runs the playback.
 * Signals of both lead to auffrischen(), which reads the state afresh and writes it into the
 * widgets. Input goes the other way, as calls on the state, the longer ones as detached coroutines
 * that check after each wait whether the page still exists. The player surface is made at the
 * first playback and from then on moves between a slot in the page and the whole page. Another
 * film or a restart never reuses the page: the navigator replaces it with a new one.
 */
#include "features/vod/vod_detail_screen.h"

#include "core/config/app_settings.h"
#include "core/config/app_theme.h"
#include "core/profiles/profile_manager.h"
#include "core/recording/recording_task.h"
#include "core/utils/detached_task.h"
#include "features/recordings/recording_format.h"
#include "features/shared/after_frame.h"
#include "features/shared/antwort_dialog.h"
#include "features/shared/cast_strip.h"
#include "features/shared/detail_bausteine.h"
#include "features/shared/externer_player_knopf.h"
#include "features/shared/fenster_vollbild.h"
#include "features/shared/flow_layout.h"
#include "features/shared/focus_ring.h"
#include "features/shared/fokus_knopf.h"
#include "features/shared/load_error.h"
#include "features/shared/material_symbol.h"
#include "features/shared/plakat_bild.h"
#include "features/shared/player_flaeche.h"
#include "features/shared/player_symbole.h"
#include "features/shared/pointer_focus.h"
#include "features/shared/symbol_icon.h"
#include "features/shared/text_label.h"
#include "features/shared/tv_detail_navigation.h"
#include "features/shared/video_flaeche.h"
#include "l10n/app_localizations.h"
#include "l10n/message_values.h"
#include "player/player_controller.h"
#include "root/messenger.h"
#include "root/navigator.h"

#include <QApplication>
#include <QKeyEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace tolvek {

namespace {

/// The poster takes at most this share of the page's height.
constexpr qreal kPlakatAnteil = 0.42;
constexpr int kPlakatDecodeBreite = 500;
// Also enters the geometry: spielerZeigen() takes it twice from the page's width, and
// vollbildAnwenden() leaves half of it above the picture.
constexpr int kRand = 24;
// Six seconds for messages that tell why a download did not start or failed; the message of a
// successful start keeps the messenger's own duration.
constexpr qint64 kLimitMeldungMs = 6'000;
/// The widest a row of the quality sheet gets; longer names end in an ellipsis.
constexpr int kBlattZeilenBreite = 420;

// Repeats of a held key do not count, so holding an arrow does not trigger the page's own focus
// jumps; the repeats take the usual path through the navigation.
bool istTaste(const QKeyEvent *event, Qt::Key taste)
{
    return event->key() == taste && !event->isAutoRepeat();
}

} // namespace

// Delegates with an empty VodDetailUmgebung. Pages that replace this one use the longer
// constructor, so that a given environment is carried on.
VodDetailScreen::VodDetailScreen(VodItem film, XtreamClient client, bool autoPlay,
                                 QHash<QString, QString> kategorieNamen, QWidget *parent, bool unterbau)
    : VodDetailScreen(std::move(film), std::move(client), autoPlay, std::move(kategorieNamen), {}, parent, unterbau)
{}

// The order matters: m_state comes first because aufbauen() reads title, cover, progress and cast
// from it, and the widgets must stand before a signal can reach auffrischen(). The page is the
// parent of the state, so both end together.
VodDetailScreen::VodDetailScreen(VodItem film, XtreamClient client, bool autoPlay,
                                 QHash<QString, QString> kategorieNamen, VodDetailUmgebung umgebung, QWidget *parent,
                                 bool unterbau)
    : DetailSeite(QStringLiteral("vod"), parent),
      m_state(new VodDetailState(std::move(film), std::move(client), autoPlay, std::move(kategorieNamen),
                                 std::move(umgebung), this, unterbau))
{
    setObjectName(QStringLiteral("vod-detail"));
    setFocusPolicy(Qt::StrongFocus);
    aufbauen();
    connect(m_state, &VodDetailState::changed, this, &VodDetailScreen::auffrischen);
    connect(m_state, &VodDetailState::downloadGescheitert, this, &VodDetailScreen::downloadFehlerZeigen);
    FilmPlayerState *spieler = &m_state->spieler();
    connect(spieler, &FilmPlayerState::geaendert, this, &VodDetailScreen::auffrischen);
    connect(spieler, &FilmPlayerState::bereitGeworden, this, &VodDetailScreen::spielerBereit);
    connect(spieler, &FilmPlayerState::wiedergabeGestartet, this, &VodDetailScreen::wiedergabeGestartet);
    // The handler is a coroutine, so its task has to be handed to startDetached() instead of being
    // connected directly.
    connect(spieler, &FilmPlayerState::filmZuEnde, this, [this] { startDetached(naechstenTeilAnbieten()); });
    connect(spieler, &FilmPlayerState::neuStarten, this, &VodDetailScreen::neuStarten);
    // Started only after all connections, so that no signal sent during the start is lost.
    m_state->start();
    startDetached(spieler->initPlayer());
    // Fills the page with what is known already, without waiting for a first signal.
    auffrischen();
    // Qt gives no focus to a disabled widget, and the play button is disabled until the player is
    // ready. This request therefore counts only if the player is ready by then; otherwise
    // spielerBereit() makes it again.
    if (AppSettings::instance().tvMode && !m_state->autoPlay())
        afterFrame(this, [this] { m_play->setFocus(Qt::OtherFocusReason); });
}

VodDetailScreen::~VodDetailScreen()
{
    // A page that goes in full screen (replaced by the next part, closed) gives the window back.
    if (m_imVollbild)
        FensterVollbild::aus(this);
}

void VodDetailScreen::spielerBereit()
{
    // The play button acts from now on; on a TV it takes the focus unless the film already started.
    if (!AppSettings::instance().tvMode || m_state->autoPlay() || m_state->spieler().gestartet())
        return;
    afterFrame(this, [this] {
        // Asked again because the film may have started while the frame was awaited; the focus
        // then belongs to the picture.
        if (!m_state->spieler().gestartet())
            m_play->setFocus(Qt::OtherFocusReason);
    });
}

void VodDetailScreen::playerBauen()
{
    // Made at the first start only: a page that is passed through never makes a drawing surface.
    FilmPlayerState *spieler = &m_state->spieler();
    // Does nothing while there is no PlayerController or once the surface exists, so it can be
    // called at every start.
    if (PlayerController *player = spieler->player(); player && !m_player) {
        const L l = L::of(this);
        m_qualitaet = new QToolButton(this);
        m_qualitaet->setObjectName(QStringLiteral("player-qualitaet"));
        setSymbol(m_qualitaet, kSymbolHighQuality, Qt::white);
        m_qualitaet->setToolTip(l.liveChooseQuality());
        connect(m_qualitaet, &QToolButton::clicked, this, [this] { startDetached(variantenBlattZeigen()); });
        m_leistenDownload = new QToolButton(this);
        m_leistenDownload->setObjectName(QStringLiteral("player-download"));
        connect(m_leistenDownload, &QToolButton::clicked, this, [this] { startDetached(herunterladen()); });
        // Both buttons go into the surface's bar through haken.zusatz, but stay members because
        // auffrischen() sets their symbol, tooltip and visibility.
        for (QToolButton *k : {m_qualitaet, m_leistenDownload}) {
            k->setFocusPolicy(Qt::StrongFocus);
            k->setIconSize(QSize(24, 24));
        }
        // Functions instead of values, so that each call reads position, length and playing state
        // as they are at that moment.
        PlayerLeisteQuelle quelle{[spieler] { return spieler->position(); }, [spieler] { return spieler->dauer(); },
                                  [spieler](std::chrono::milliseconds d) { spieler->seek(d); },
                                  [spieler] { return spieler->playing(); }};
        // What the surface cannot decide for itself comes back to the page through these hooks.
        // The restart hook only asks the player state to change its base; the page is replaced
        // when the state sends neuStarten.
        PlayerFlaecheHaken haken;
        haken.stoppen = [this] { startDetached(stoppen()); };
        haken.vollbildUmschalten = [this] { vollbildUmschalten(); };
        haken.vollbildVerlassen = [this] { vollbildVerlassen(); };
        haken.neuStarten = [spieler] { startDetached(spieler->unterbauWechseln()); };
        haken.fokusZurueck = [this] { m_play->setFocus(Qt::OtherFocusReason); };
        haken.zusatz = {m_qualitaet, m_leistenDownload};
        m_player = new PlayerFlaeche(*player, std::move(quelle), std::move(haken), m_state->scheduler(), m_videoPlatz);
        m_videoPlatz->layout()->addWidget(m_player);
        // Position reports move the time display only while the bar shows; it shows from the start.
        connect(&m_player->leiste(), &PlayerLeisteState::geaendert, this,
                [this, spieler] { spieler->setLeisteSichtbar(m_player->leiste().sichtbar()); });
        // The connection above reports changes only, so the state at the beginning has to be
        // passed on once by hand.
        spieler->setLeisteSichtbar(m_player->leiste().sichtbar());
    }
}

// Makes the surface if needed, lets auffrischen() bring it into full screen and only then gives it
// the focus.
void VodDetailScreen::wiedergabeGestartet()
{
    playerBauen();
    if (!m_player)
        return;
    // Every start is in full screen, with the bar shown and the picture focused.
    m_player->leiste().stopSeekMode(false);
    // Has to come before the focus call: going into full screen gives the surface a new parent,
    // which hides it for a moment and would take the focus away again.
    auffrischen();
    m_player->leiste().showControls();
    m_player->videoFokussieren();
}

// Common end of the chips in the page and the rows of the quality sheet. Before the first start
// there is no surface and so no seek mode to end.
void VodDetailScreen::varianteWaehlen(const VodItem &variante)
{
    if (m_player)
        m_player->leiste().stopSeekMode(false);
    startDetached(m_state->spieler().switchVariant(variante));
}

// Changes only the flag in the player state. The widgets move when auffrischen() next calls
// vollbildAnwenden(). It is reached through a hook of the surface, so m_player exists.
void VodDetailScreen::vollbildUmschalten()
{
    FilmPlayerState &spieler = m_state->spieler();
    spieler.setVollbild(!spieler.vollbild());
    m_player->leiste().showControls();
    if (spieler.vollbild())
        m_player->videoFokussieren();
}

// Reached from the surface's hook and from the back key, which keyPressEvent() passes on only in
// full screen. In both cases m_player exists, so it is used without a check.
void VodDetailScreen::vollbildVerlassen()
{
    // On a TV leaving full screen stops the film; on a desktop it goes on in the page.
    if (AppSettings::instance().tvMode) {
        m_player->leiste().stopSeekMode(false);
        startDetached(stoppen());
        return;
    }
    // Only the wish is recorded here; vollbildAnwenden() moves the surface back at the next
    // refresh.
    m_state->spieler().setVollbild(false);
}

// Compares the wanted state with the applied one in m_imVollbild, so it can run at every refresh
// and acts only on a change. Full screen needs a surface, a started film and the flag. If
// gestartet() turns false in full screen, the wanted state is false while m_imVollbild is still
// true, and the page comes back even if the flag is still set.
void VodDetailScreen::vollbildAnwenden()
{
    const bool vollbild = m_player && m_state->spieler().gestartet() && m_state->spieler().vollbild();
    if (vollbild == m_imVollbild)
        return;
    // Set before any widget changes, because changing the window can cause a resizeEvent(), and
    // spielerZeigen() decides by this value whether the slot is visible.
    m_imVollbild = vollbild;
    // The video area leaves its slot for the whole page and comes back; it stays in this window, so that its
    // picture keeps its drawing context.
    leiste()->setVisible(!vollbild);
    m_navigation->setVisible(!vollbild);
    m_navigation->setAktiv(!vollbild);
    if (vollbild) {
        // The surface is taken out of one layout before it enters the other. In the page's own
        // column it gets the whole room, since the bar and the navigation are hidden.
        m_videoPlatz->layout()->removeWidget(m_player);
        m_player->setParent(this);
        layout()->addWidget(m_player);
        // setParent() hides a widget, so it has to be shown again after each move.
        m_player->show();
    } else {
        layout()->removeWidget(m_player);
        m_player->setParent(m_videoPlatz);
        m_videoPlatz->layout()->addWidget(m_player);
        m_player->show();
    }
    // A TV window is full screen already; a desktop window becomes so and is given back as it was.
    if (vollbild)
        FensterVollbild::an(this);
    else
        FensterVollbild::aus(this);
    // Back in the page the picture comes to the top of the view, the line of a player error below it.
    if (!vollbild && m_state->spieler().gestartet())
        afterFrame(this, [this] {
            // Waits for the frame because auffrischen() shows the slot again only after this
            // method, in spielerZeigen(), and its position is right only after the layout has run.
            // With the slot at y = 500 in the content, the view scrolls to 500 - 12 = 488.
            m_flaeche->verticalScrollBar()->setValue(m_videoPlatz->mapTo(m_flaeche->widget(), QPoint()).y() -
                                                     kRand / 2);
        });
}

// The page can be destroyed while the player stops. The QPointer is then null, and m_play is not
// touched.
QCoro::Task<> VodDetailScreen::stoppen()
{
    QPointer<VodDetailScreen> self(this);
    co_await m_state->spieler().stopPlayback();
    if (self)
        m_play->setFocus(Qt::OtherFocusReason);
}

// Opens the same page again for the given film, with autoplay on and the chosen base. The values
// are copied into the function, so it does not depend on the page that it replaces.
void VodDetailScreen::neuStarten(const VodItem &film, bool unterbau)
{
    const XtreamClient client = m_state->client();
    const QHash<QString, QString> namen = m_state->kategorieNamen();
    const VodDetailUmgebung umgebung = m_state->umgebung();
    Navigator::instance().replace(this, [film, client, namen, umgebung, unterbau](QWidget *parent) {
        return new VodDetailScreen(film, client, true, namen, umgebung, parent, unterbau);
    });
}

// Builds the widget tree once and leaves most texts empty for auffrischen(). The heights of the
// poster and the video slot are missing here, since they depend on the page's size.
void VodDetailScreen::aufbauen()
{
    auto *spalte = new QVBoxLayout(this);
    spalte->setContentsMargins(0, 0, 0, 0);
    spalte->setSpacing(0);
    spalte->addWidget(leisteBauen(m_state->film().title(), [this] { m_state->merkenUmschalten(); }));
    merkenKnopf()->installEventFilter(this);
    m_download = leistenKnopf(QStringLiteral("vod-download"), leiste());
    connect(m_download, &QToolButton::clicked, this, [this] { startDetached(herunterladen()); });
    leistenReihe()->addWidget(new FocusRing(m_download, leiste()));

    QWidget *inhalt = nullptr;
    m_flaeche = flaecheBauen(&inhalt);
    auto *liste = new QVBoxLayout(inhalt);
    liste->setContentsMargins(0, 0, 0, kRand);
    liste->setSpacing(16);

    auto *plakatFlaeche = new QWidget(inhalt);
    m_plakat = plakatFlaeche;
    plakatFlaeche->setObjectName(QStringLiteral("vod-plakat"));
    plakatFlaeche->setAutoFillBackground(true);
    QPalette dunkel = plakatFlaeche->palette();
    dunkel.setColor(QPalette::Window, QColor(0x10, 0x10, 0x14));
    plakatFlaeche->setPalette(dunkel);
    auto *plakatLage = new QVBoxLayout(plakatFlaeche);
    plakatLage->setContentsMargins(0, 0, 0, 0);
    const QString cover = m_state->film().icon().value_or(QString());
    // Without a cover the area stays as a plain dark panel, so the layout below it is the same for
    // every film.
    if (!cover.isEmpty())
        plakatLage->addWidget(new PlakatBild(cover, kPlakatDecodeBreite, {.fit = Qt::KeepAspectRatio}, plakatFlaeche));
    liste->addWidget(plakatFlaeche);

    auto *rumpf = new QWidget(inhalt);
    auto *rumpfLage = new QVBoxLayout(rumpf);
    rumpfLage->setContentsMargins(kRand, 0, kRand, 0);
    rumpfLage->setSpacing(16);
    rumpfLage->addWidget(aktionen(rumpf));
    m_videoPlatz = new QWidget(rumpf);
    m_videoPlatz->setObjectName(QStringLiteral("vod-video-platz"));
    auto *videoLage = new QVBoxLayout(m_videoPlatz);
    videoLage->setContentsMargins(0, 0, 0, 0);
    // Stays hidden until spielerZeigen() finds a started film with a surface outside full screen.
    m_videoPlatz->hide();
    rumpfLage->addWidget(m_videoPlatz, 0, Qt::AlignHCenter);
    rumpfLage->addWidget(fehlerZeileBauen(rumpf));
    rumpfLage->addWidget(detailBlock(rumpf));
    auto *besetzung = new CastStrip(m_state->besetzung(), rumpf);
    besetzung->setObjectName(QStringLiteral("vod-besetzung"));
    rumpfLage->addWidget(besetzung);
    liste->addWidget(rumpf);
    liste->addStretch(1);
    // Called after the content has its layout: QScrollArea needs the layout in place before the
    // widget is handed over.
    m_flaeche->setWidget(inhalt);

    m_navigation = new TvDetailNavigation(m_flaeche, true, this);
    spalte->addWidget(m_navigation, 1);
    // Arrows that the controls leave travel up to these two: the page's own rules come before the page's
    // navigation.
    m_navigation->installEventFilter(this);
    leiste()->installEventFilter(this);
}

QWidget *VodDetailScreen::aktionen(QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("vod-aktionen"));
    auto *reihe = new FlowLayout(box, 12, false);

    m_play = new QPushButton(box);
    m_play->setObjectName(QStringLiteral("poster-play"));
    m_play->setFocusPolicy(Qt::StrongFocus);
    fuelle(m_play);
    setSymbol(m_play, MaterialSymbol::playArrow,
              AppAccent::byName(ProfileManager::instance().effectiveAccent()).onPrimary());
    // The filter notices the focus arriving at the button and scrolls the page to the top.
    m_play->installEventFilter(this);
    // Stays disabled until auffrischen() sees bereit(), so that no click can ask for playback
    // before the player is ready.
    m_play->setEnabled(false);
    connect(m_play, &QPushButton::clicked, this, [this] { startDetached(m_state->spieler().startPlayback()); });
    reihe->addWidget(new FocusRing(m_play, box));

    // Without saved progress the external player starts at zero. auffrischen() passes address and
    // position again on every change, so these are only the first values.
    const std::optional<MediaProgress> stand = m_state->fortschritt();
    m_extern = new ExternerPlayerKnopf(false, m_state->aktiv().url(), m_state->film().title(),
                                       stand ? stand->position() : std::chrono::milliseconds(0), box);
    reihe->addWidget(m_extern);

    // Title and key are read at the click, not here, because the key may become known only later.
    // The ring stays hidden until there is one.
    m_trailerRing = trailerKnopfBauen(
        box, [this] { startDetached(trailerOeffnen(m_state->film().title(), m_state->trailerKey())); });
    m_trailerRing->hide();
    reihe->addWidget(m_trailerRing);
    return box;
}

// Creates the lines without text. auffrischen() fills them, and variantenZeigen() puts the chips
// into m_chipReihe.
QWidget *VodDetailScreen::detailBlock(QWidget *parent)
{
    auto *block = new QWidget(parent);
    block->setObjectName(QStringLiteral("vod-details"));
    auto *spalte = new QVBoxLayout(block);
    spalte->setContentsMargins(0, 0, 0, 0);
    spalte->setSpacing(10);

    m_name = textZeile(QStringLiteral("vod-name"), TextStyle::title, block);
    m_name->setWordWrap(true);
    spalte->addWidget(m_name);

    spalte->addWidget(faktenBauen(QStringLiteral("datum"), block));

    m_genre = textZeile(QStringLiteral("vod-genre"), TextStyle::body, block);
    m_genre->setWordWrap(true);
    spalte->addWidget(m_genre);

    m_chips = new QWidget(block);
    m_chips->setObjectName(QStringLiteral("vod-varianten"));
    m_chipReihe = new FlowLayout(m_chips, 8, false);
    spalte->addWidget(m_chips);

    spalte->addWidget(beschreibungBauen(block));
    spalte->addWidget(ladeBalkenBauen(block));
    return block;
}

// Writes the whole state into the widgets without asking what has changed. It runs often, also for
// each change in the player, so every step must bear repetition; costly or focus-sensitive steps,
// such as the chips and full screen, compare with the last state themselves.
void VodDetailScreen::auffrischen()
{
    const L l = L::of(this);
    const VodItem &film = m_state->anzeige();
    merkenZeigen(m_state->gemerkt());
    const bool laedtHerunter = m_state->laedtHerunter();
    setSymbol(m_download, laedtHerunter ? MaterialSymbol::stop : MaterialSymbol::download);
    m_download->setToolTip(laedtHerunter ? l.vsStopDownload() : l.vsDownloadMovie());

    const std::optional<MediaProgress> stand = m_state->fortschritt();
    m_play->setText(stand ? l.vsResumeAt(messagePosition(stand->position())) : l.vsPlay());
    m_extern->setStream(m_state->aktiv().url(), m_state->film().title(),
                        stand ? stand->position() : std::chrono::milliseconds(0));
    m_trailerRing->setVisible(m_state->trailerKey().has_value());

    const FilmPlayerState &spieler = m_state->spieler();
    m_play->setEnabled(spieler.bereit());
    // One line serves three causes, the later one winning: a failed load of the details, then an
    // error of the player, then a standstill, which hides both others.
    QString fehler = m_state->detailFehler() ? l.shLoadFailedTitle() : QString();
    // The player's error also stands over the picture: in full screen the page's line is not seen.
    const QString spielerFehler =
        spieler.fehler() ? l.livePlayerError(spielerFehlerText(l, *spieler.fehler())) : QString();
    if (const std::optional<FilmPlayerState::Stillstand> grund = spieler.stillstand())
        fehler =
            *grund == FilmPlayerState::Stillstand::bildNichtAbspielbar ? l.pdBildNichtAbspielbar() : l.pdStartStall();
    else if (spieler.fehler())
        fehler = spielerFehler;
    fehlerZeigen(fehler);
    if (m_player) {
        // During a standstill the surface is given an empty error text, even if the player also
        // reports an error; the reason then stands in the page's line.
        m_player->zeigen({spieler.playing(), spieler.buffering(), spieler.position(), spieler.dauer(),
                          spieler.gestartet() && spieler.vollbild(), m_state->film().title(),
                          spieler.stillstand() ? QString() : spielerFehler});
        // With fewer than two variants there is nothing to choose, so the bar does without the
        // button.
        m_qualitaet->setVisible(m_state->varianten().size() >= 2);
        setSymbol(m_leistenDownload, laedtHerunter ? MaterialSymbol::stop : MaterialSymbol::download,
                  laedtHerunter ? AppAccent::errorColor() : QColor(Qt::white));
        m_leistenDownload->setToolTip(laedtHerunter ? l.vsStopDownload() : l.vsDownloadMovie());
    }
    // Has to run before spielerZeigen(), which reads m_imVollbild to decide whether the slot in
    // the page is shown.
    vollbildAnwenden();
    spielerZeigen();

    m_name->setText(film.title());
    // The exact date goes before the year, and the year before the text for an unknown one.
    if (const std::optional<QDate> datum = m_state->erscheinungsdatum())
        datumZeigen(l.vsPublishedOn(messageDate(*datum)));
    else
        datumZeigen(film.year() ? QString::number(*film.year()) : l.vsYearUnknown());
    // A missing runtime counts as 0 and is treated like a runtime of zero.
    const int sekunden = film.durationSecs().value_or(0);
    laufzeitZeigen(sekunden > 0, VodDetailState::laufzeitLabel(sekunden));
    fskUndWertungZeigen(m_state->fsk(), film.rating().value_or(0));
    const QString genre = film.genre().value_or(QString()).trimmed();
    m_genre->setText(genre);
    m_genre->setVisible(!genre.isEmpty());
    variantenZeigen();

    beschreibungZeigen(film.synopsis().value_or(QString()).trimmed(), m_state->detailsFertig());
}

// The state is compared as a text of the active id followed by all ids. With 12 active among 12
// and 15 it is "12,12,15"; choosing 15 makes it "15,12,15", and the chips are built anew.
void VodDetailScreen::variantenZeigen()
{
    // Rebuilt only when the variants or the choice change, so that a focused chip keeps its focus otherwise.
    QString stand = QString::number(m_state->aktiv().streamId());
    for (const VodItem &variante : m_state->varianten())
        stand += QLatin1Char(',') + QString::number(variante.streamId());
    if (stand == m_variantenStand)
        return;
    m_variantenStand = stand;
    // focusWidget() of the container also names a chip that merely had the focus last. The second
    // test therefore asks whether the application's focus is really inside.
    QWidget *fokus = m_chips->focusWidget();
    const bool hatteFokus = fokus && m_chips->isAncestorOf(QApplication::focusWidget());
    // Read before the loop below deletes the chips, since the focused widget may be one of them.
    const Qt::FocusReason weitergabe = PointerFocus::handOn(QApplication::focusWidget());
    // takeAt() hands over the layout item, but deleting the item does not delete its widget, so
    // both are deleted here. The chip goes with its ring.
    while (QLayoutItem *eintrag = m_chipReihe->takeAt(0)) {
        delete eintrag->widget();
        delete eintrag;
    }
    for (const VodItem &variante : m_state->varianten()) {
        auto *chip = new QPushButton(m_state->qualitaet(variante), m_chips);
        chip->setObjectName(QStringLiteral("variante-%1").arg(variante.streamId()));
        chip->setFocusPolicy(Qt::StrongFocus);
        chip->setCheckable(true);
        chip->setChecked(variante.streamId() == m_state->aktiv().streamId());
        if (chip->isChecked())
            setSymbol(chip, MaterialSymbol::check);
        chip->setToolTip(variante.title());
        // The variant is captured by value, because the loop's reference does not outlive this
        // method.
        connect(chip, &QPushButton::clicked, this, [this, variante] { varianteWaehlen(variante); });
        m_chipReihe->addWidget(new FocusRing(chip, m_chips));
        // The focus returns to the chip of the active variant, which need not be the one that had
        // it before.
        if (hatteFokus && chip->isChecked())
            chip->setFocus(weitergabe);
    }
    m_chips->setVisible(!m_state->varianten().isEmpty());
}

// Serves the button in the page's bar and the one in the player's bar. While a download runs it
// asks whether to cancel; otherwise it starts one and reports the outcome.
QCoro::Task<> VodDetailScreen::herunterladen()
{
    QPointer<VodDetailScreen> self(this);
    const L l = L::of(this);
    if (m_state->laedtHerunter()) {
        auto *frage = new AntwortDialog(this, QStringLiteral("vod-download-abbrechen"));
        frage->setTitel(l.vsCancelDownloadTitle());
        auto *text = new TextLabel(l.vsCancelDownloadBody(), frage->tafel());
        text->setWordWrap(true);
        frage->inhalt()->addWidget(text);
        frage->addTextButton(l.vsContinueDownload(), QStringLiteral("download-weiter"));
        frage->addMainButton(l.vsCancelAndDelete(), QStringLiteral("download-abbrechen"), QStringLiteral("ja"),
                             AntwortDialog::Folge::endgueltig);
        frage->closeWith(this);
        QCoro::Task<std::optional<QString>> warten = AntwortDialog::oeffneUndWarte(frage);
        const std::optional<QString> antwort = co_await std::move(warten);
        // Only the explicit yes cancels. Any other answer, or none, lets the download go on.
        if (self && antwort == QStringLiteral("ja"))
            m_state->downloadAbbrechen();
        co_return;
    }
    // Read before the wait, so that the message names the limit that stood when the download was
    // asked for.
    const int limit = AppSettings::instance().downloadsProTag();
    QCoro::Task<RecordingStart> start = m_state->herunterladen();
    const RecordingStart gestartet = co_await std::move(start);
    if (!self)
        co_return;
    if (!gestartet.task) {
        // Only a start without a reason is the used-up quota; a folder or index that failed says so.
        Messenger::instance().zeigen(gestartet.failure == RecordingFailure::none
                                         ? l.dlLimitReached(limit)
                                         : failureText(l, gestartet.failure, QString()),
                                     kLimitMeldungMs);
        co_return;
    }
    // A task that was created may already have failed. It is then reported as a failure, and the
    // message of a started download is left out.
    const RecordingProgress stand = m_state->download()->progress();
    if (stand.state == RecordingState::error) {
        downloadFehlerZeigen(stand);
        co_return;
    }
    // The stop hint names the gesture of the device: a tap on a television's remote, a click on a desktop.
    const QString pfad = m_state->download()->path();
    Messenger::instance().zeigen(AppSettings::instance().tvMode ? l.vsDownloadStarted(pfad)
                                                                : l.vsDownloadStartedDesktop(pfad));
}

// Used for a failure during the download, through the signal, and for one found right after the
// start in herunterladen().
void VodDetailScreen::downloadFehlerZeigen(const RecordingProgress &stand)
{
    // The same words as the failed task in the recordings.
    const L l = L::of(this);
    Messenger::instance().zeigen(l.vsDownloadFailed(failureText(l, stand.failure, stand.detail)), kLimitMeldungMs);
}

// Runs when the film has ended: looks for the next part, asks, and replaces the page. The page may
// go during the search or the question, so it is checked after both; without a next part nothing
// is shown.
QCoro::Task<> VodDetailScreen::naechstenTeilAnbieten()
{
    QPointer<VodDetailScreen> self(this);
    QCoro::Task<std::optional<VodDetailState::NaechsterTeil>> suche = m_state->naechsterTeil();
    const std::optional<VodDetailState::NaechsterTeil> teil = co_await std::move(suche);
    if (!self || !teil)
        co_return;
    const L l = L::of(this);
    auto *frage = new AntwortDialog(this, QStringLiteral("vod-naechster-teil"));
    frage->setTitel(l.vsNextPart());
    auto *text = new TextLabel(frage->tafel());
    // Keeps Qt from reading a title with angle brackets as rich text.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setText(l.vsStartNowQuestion(teil->titel));
    frage->inhalt()->addWidget(text);
    frage->addTextButton(l.vsNo(), QStringLiteral("naechster-teil-nein"));
    frage->addMainButton(l.vsYesStart(), QStringLiteral("naechster-teil-ja"), QStringLiteral("ja"));
    frage->closeWith(this);
    QCoro::Task<std::optional<QString>> warten = AntwortDialog::oeffneUndWarte(frage);
    const std::optional<QString> antwort = co_await std::move(warten);
    if (!self || antwort != QStringLiteral("ja"))
        co_return;
    // Takes the first candidate without a check, so a result of naechsterTeil() must hold at least
    // one.
    const VodItem naechster = teil->kandidaten.first();
    const XtreamClient client = m_state->client();
    const QHash<QString, QString> namen = m_state->kategorieNamen();
    const VodDetailUmgebung umgebung = m_state->umgebung();
    Navigator::instance().replace(this, [naechster, client, namen, umgebung](QWidget *parent) {
        return new VodDetailScreen(naechster, client, true, namen, umgebung, parent);
    });
}

// Works on a copy of the variants, so the rows and the search after the wait use the same list
// even if the state changes while the sheet is open.
QCoro::Task<> VodDetailScreen::variantenBlattZeigen()
{
    QPointer<VodDetailScreen> self(this);
    const QList<VodItem> varianten = m_state->varianten();
    if (varianten.isEmpty())
        co_return;
    auto *blatt = new AntwortDialog(this, QStringLiteral("vod-varianten-blatt"));
    blatt->setBottomSheet();
    blatt->setTitel(L::of(this).liveChooseQuality());
    for (const VodItem &variante : varianten) {
        auto *zeile = new QPushButton(blatt->tafel());
        zeile->setObjectName(QStringLiteral("blatt-variante-%1").arg(variante.streamId()));
        zeile->setFocusPolicy(Qt::StrongFocus);
        const QString text = m_state->qualitaet(variante) + QStringLiteral("  ·  ") + variante.title();
        // Shortens only the visible text; the tooltip keeps the full title.
        zeile->setText(zeile->fontMetrics().elidedText(text, Qt::ElideRight, kBlattZeilenBreite));
        zeile->setToolTip(variante.title());
        if (variante.streamId() == m_state->aktiv().streamId())
            setSymbol(zeile, MaterialSymbol::check);
        // The sheet answers with a text, so the stream id stands for the variant and is looked up
        // again below.
        const QString antwort = QString::number(variante.streamId());
        // The sheet is the context of the connection, so it ends with the sheet and the captured
        // pointer is not used afterwards.
        connect(zeile, &QPushButton::clicked, blatt, [blatt, antwort] { blatt->waehle(antwort); });
        blatt->inhalt()->addWidget(new FocusRing(zeile, blatt->tafel()));
    }
    blatt->closeWith(this);
    QCoro::Task<std::optional<QString>> warten = AntwortDialog::oeffneUndWarte(blatt);
    const std::optional<QString> gewaehlt = co_await std::move(warten);
    if (!self || !gewaehlt)
        co_return;
    for (const VodItem &variante : varianten)
        if (QString::number(variante.streamId()) == *gewaehlt)
            varianteWaehlen(variante);
}

// Sizes the slot and decides whether it is shown; called at each refresh and each resize.
void VodDetailScreen::spielerZeigen()
{
    const bool gestartet = m_state->spieler().gestartet();
    // The picture in 16:9, as high as the page allows and never wider than the page's body.
    const int hoehe = qRound(videoFlaechenHoehe(this));
    // With a height of 540 on a page 1000 wide, 16:9 would need 960, but only 1000 - 48 = 952 are
    // free. The slot becomes 952 by 535, as integer division drops the half. A page narrower than
    // both margins gives 0, not a negative size.
    const int breite = std::min(hoehe * 16 / 9, std::max(0, width() - 2 * kRand));
    m_videoPlatz->setFixedSize(breite, breite * 9 / 16);
    m_videoPlatz->setVisible(gestartet && m_player && !m_imVollbild);
}

void VodDetailScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A page 1000 high gives the poster area 420.
    m_plakat->setFixedHeight(qRound(height() * kPlakatAnteil));
    spielerZeigen();
}

void VodDetailScreen::keyPressEvent(QKeyEvent *event)
{
    // Back ends full screen first.
    if ((event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) && m_imVollbild) {
        // Accepting the event keeps Qt from passing the key on to the parent, where it could act a
        // second time.
        event->accept();
        vollbildVerlassen();
        return;
    }
    DetailSeite::keyPressEvent(event);
}

// A key that the focused control ignores travels up through its parents, so the watched object is
// often only a container. The rules therefore ask for the focused widget. Returning true ends the
// key there, before the navigation can move the focus as well.
bool VodDetailScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress &&
        (watched == m_navigation || watched == leiste() || watched == merkenKnopf())) {
        const auto *taste = static_cast<QKeyEvent *>(event);
        QWidget *fokus = QApplication::focusWidget();
        if (fokus == m_play && istTaste(taste, Qt::Key_Up)) {
            merkenKnopf()->setFocus(Qt::TabFocusReason);
            return true;
        }
        // Until the film plays, down from the watch-list mark leads back to the play button.
        if (fokus == merkenKnopf() && istTaste(taste, Qt::Key_Down) && !m_state->spieler().gestartet()) {
            m_navigation->rollen(0);
            m_play->setFocus(Qt::TabFocusReason);
            return true;
        }
    } else if (event->type() == QEvent::FocusIn && watched == m_play && m_flaeche->verticalScrollBar()->value() > 0) {
        // Covers every way the focus reaches the button, also the call after stopping, so that the
        // top of the page is in view again. The event itself still goes on to the button.
        m_navigation->rollen(0);
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tolvek
