/*
 * Builds the film's surface as layers over one picture widget and turns playback state, keys and
 * pointer events into what they show. A screen pushes a PlayerFlaecheStand through zeigen, while
 * PlayerLeisteState decides whether the bar shows and which seek text stands. Its geaendert signal
 * leads to leisteAnzeigen, which ends in anordnen, where the layers get their geometry. Watched
 * events arrive in eventFilter, which hands the picture's keys to vollbildTaste and the bar's to
 * leistenTaste; both call the state object or move the focus. The last pushed m_stand.vollbild
 * steers key handling, focus return and layout.
 */
#include "features/shared/player_flaeche.h"

#include "core/config/app_settings.h"
#include "core/config/app_theme.h"
#include "core/config/key_bindings.h"
#include "core/support/support_laufschrift.h"
#include "core/utils/detached_task.h"
#include "core/utils/key_codes.h"
#include "features/shared/after_frame.h"
#include "features/shared/bildschirm_wach.h"
#include "features/shared/flow_layout.h"
#include "features/shared/focus_ring.h"
#include "features/shared/hdr_zeichen.h"
#include "features/shared/lade_ring.h"
#include "features/shared/leisten_blende.h"
#include "features/shared/material_symbol.h"
#include "features/shared/player_symbole.h"
#include "features/shared/rand_frei.h"
#include "features/shared/symbol_icon.h"
#include "features/shared/track_menus.h"
#include "features/shared/tv_detail_navigation.h"
#include "features/shared/tv_focus_registry.h"
#include "features/shared/vollbild.h"
#include "features/shared/vollbild_zurueck.h"
#include "features/shared/volume_control.h"
#include "l10n/app_localizations.h"
#include "l10n/message_values.h"
#include "player/player_controller.h"
#include "root/messenger.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolButton>
#include <QVBoxLayout>

namespace tolvek {

namespace {

constexpr int kSliderSchritte = 10'000;
constexpr int kFehlerRand = 24;
/// The screen's control above the bar keeps this far from the picture's edge and from the bar.
constexpr int kUeberLeisteRand = 16;

// The arrow of a key, by its logical key or, for remotes whose events carry only that, by the platform's key id.
std::optional<int> pfeil(const QKeyEvent *event)
{
    // The logical key wins; the native id counts only when Qt reports something other than an
    // arrow. An event with native id 0xff52 and an unknown Qt key thus still comes out as
    // Qt::Key_Up, so callers compare against Qt's values alone.
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        return event->key();
    default:
        break;
    }
    // The X11 key symbols of the arrows.
    switch (event->nativeVirtualKey()) {
    case 0xff51:
        return Qt::Key_Left;
    case 0xff52:
        return Qt::Key_Up;
    case 0xff53:
        return Qt::Key_Right;
    case 0xff54:
        return Qt::Key_Down;
    default:
        return std::nullopt;
    }
}

std::optional<PlayerAction> aktion(const QKeyEvent *event)
{
    // Arrows are resolved first, so one known only by its native id still finds its binding.
    // Anything else goes through logicalKeyFromQt, and the result is empty when the key has no
    // binding.
    if (const std::optional<int> p = pfeil(event))
        return KeyBindings::actionFor(*p);
    return KeyBindings::actionFor(logicalKeyFromQt(event->key()));
}

/// The seek text beside its symbol; the symbol comes from the bundled icon font, which every system has.
QString seekZeile(const L &l, const PlayerLeisteState::SeekText &text)
{
    // A single jump shows the plain distance, for example "60 s"; a running seek shows the
    // localized distance per tick instead.
    return text.sprung ? QString::number(text.sekunden) + QStringLiteral(" s") : l.vsSeekPerTick(text.sekunden);
}

/// The height of the seek text's symbol, about that of its 28-pixel letters.
constexpr int kSeekSymbol = 32;

/// The position slider. A click grips the handle where it lands: the film seeks to the point clicked when the button
/// is let go (the platform's style would only move the handle a page towards it) and a drag goes on from there.
class Zeitleiste : public QSlider
{
public:
    using QSlider::QSlider;

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        // With an empty range there is no position to compute, so the press goes straight to the
        // base class.
        if (event->button() == Qt::LeftButton && minimum() < maximum()) {
            QStyleOptionSlider option;
            initStyleOption(&option);
            const QRect griff = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
            const QPoint wo = event->position().toPoint();
            // A press on the handle itself must not shift it, or the handle would jump under the
            // pointer before a drag even starts.
            if (!griff.contains(wo)) {
                const QRect rinne = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
                // Half the handle's width is taken off so that its middle, not its left edge,
                // lands under the pointer. With a groove of 1000 pixels starting at 0 and a
                // 20-pixel handle, a click at 510 gives 500 of 980 pixels, about 5102 of 10,000.
                setSliderPosition(QStyle::sliderValueFromPosition(minimum(), maximum(),
                                                                  wo.x() - griff.width() / 2 - rinne.x(),
                                                                  rinne.width() - griff.width(), option.upsideDown));
            }
        }
        // The base class must run after the move: it now finds the handle under the pointer, takes
        // the press as a grip and reports sliderReleased when the button is let go.
        QSlider::mousePressEvent(event);
    }
};

// Runs detached from the click or key that started it. The player is taken as a QPointer by value,
// so the coroutine's frame holds its own guarded copy, which reads as null if the player was
// destroyed before the body runs. Exceptions derived from std::exception end here because no
// caller awaits the result.
QCoro::Task<> umschalten(QPointer<PlayerController> player)
{
    if (!player)
        co_return;
    try {
        co_await player->playOrPause();
    } catch (const std::exception &) {
        // A player without an engine has said why already.
    }
}

} // namespace

// The order of creation matters: the layers are children of m_koerper and stack in the order they
// are made, and the first leisteAnzeigen at the end touches nearly all of them, so it must come
// last.
PlayerFlaeche::PlayerFlaeche(PlayerController &player, PlayerLeisteQuelle quelle, PlayerFlaecheHaken haken,
                             Scheduler &scheduler, QWidget *parent)
    : QWidget(parent), m_player(player), m_haken(std::move(haken)), m_scheduler(scheduler),
      m_leiste(new PlayerLeisteState(std::move(quelle), scheduler, this))
{
    setObjectName(QStringLiteral("player-flaeche"));
    m_koerper = new QWidget;
    m_koerper->setObjectName(QStringLiteral("video"));
    m_koerper->setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt delivers moves only while a button is held, and moving the mouse over
    // the picture would not bring the bar back.
    m_koerper->setMouseTracking(true);
    m_koerper->setAttribute(Qt::WA_StyledBackground);
    m_koerper->setStyleSheet(QStringLiteral("#video { background: black; }"));
    m_koerper->installEventFilter(this);
    m_wach = new BildschirmWach(false, new Vollbild(m_koerper), this);
    auto *lage = new QGridLayout(this);
    lage->setContentsMargins(0, 0, 0, 0);
    lage->addWidget(m_wach, 0, 0);

    // The layers over the picture, from the bottom up.
    auto *bildLage = new QGridLayout(m_koerper);
    bildLage->setContentsMargins(0, 0, 0, 0);
    m_bild = m_player.buildVideo(false);
    m_bild->setParent(m_koerper);
    // The picture takes neither focus nor pointer, so clicks and moves over it reach m_koerper,
    // where eventFilter handles them.
    m_bild->setFocusPolicy(Qt::NoFocus);
    m_bild->setAttribute(Qt::WA_TransparentForMouseEvents);
    bildLage->addLayout(new RandFrei(m_bild), 0, 0);
    new HdrZeichen(m_player, m_koerper, m_scheduler);
    // Without a restart hook m_ruckel stays null, which is why zeigen and anordnen check it before
    // use.
    if (m_haken.neuStarten)
        m_ruckel = new RuckelTipp(
            false, m_haken.neuStarten, [this] { videoFokussieren(); }, m_koerper, m_scheduler);
    m_ring = new LadeRing(m_koerper);
    m_ring->setObjectName(QStringLiteral("player-ring"));
    m_ring->hide();
    m_seekText = new QWidget(m_koerper);
    m_seekText->setObjectName(QStringLiteral("seek-text"));
    m_seekText->setAttribute(Qt::WA_StyledBackground);
    m_seekText->setStyleSheet(QStringLiteral("#seek-text { background: rgba(0, 0, 0, 170); border-radius: 10px; }"
                                             " #seek-zeile { color: white; font-size: 28px; font-weight: bold; }"));
    auto *seekLage = new QHBoxLayout(m_seekText);
    seekLage->setContentsMargins(20, 10, 20, 10);
    seekLage->setSpacing(8);
    m_seekSymbol = new QLabel(m_seekText);
    m_seekSymbol->setObjectName(QStringLiteral("seek-symbol"));
    seekLage->addWidget(m_seekSymbol);
    m_seekZeile = new QLabel(m_seekText);
    m_seekZeile->setObjectName(QStringLiteral("seek-zeile"));
    seekLage->addWidget(m_seekZeile);
    m_seekText->hide();
    m_fehler = new QLabel(m_koerper);
    m_fehler->setObjectName(QStringLiteral("video-fehler"));
    m_fehler->setTextFormat(Qt::PlainText);
    m_fehler->setWordWrap(true);
    m_fehler->setAlignment(Qt::AlignCenter);
    QPalette rot = m_fehler->palette();
    rot.setColor(QPalette::WindowText, AppAccent::errorColor());
    m_fehler->setPalette(rot);
    m_fehler->hide();
    // vollbildVerlassen is called here without a check for an empty function, so a screen has to
    // supply it; the back bar shows whenever m_stand.vollbild is set.
    m_zurueck = new VollbildZurueck(
        QStringLiteral("vollbild-zurueck"), [this] { m_haken.vollbildVerlassen(); }, [this] { videoFokussieren(); },
        QString(), m_koerper);
    m_zurueck->hide();
    m_steuerung = leisteBauen();
    m_steuerung->installEventFilter(this);
    Messenger::instance().keepClearOf(m_steuerung);
    m_band = SupportLaufschrift::instance().band(m_koerper);

    connect(m_leiste, &PlayerLeisteState::geaendert, this, &PlayerFlaeche::leisteAnzeigen);
    connect(m_leiste, &PlayerLeisteState::ausgeblendet, this, &PlayerFlaeche::fokusRaus);
    leisteAnzeigen();
}

// The event filter installed here brings the button's key presses to leistenTaste; a button made
// in another way needs tastenBeobachten for the same effect.
QToolButton *PlayerFlaeche::knopf(const QString &name, QWidget *parent)
{
    auto *k = new QToolButton(parent);
    k->setObjectName(name);
    k->setFocusPolicy(Qt::StrongFocus);
    k->setIconSize(QSize(24, 24));
    k->installEventFilter(this);
    return k;
}

// Creates the bar with its slider row and a wrapping row of buttons. Buttons join the layout in
// the order they should be walked, because the focus chain is built from that layout at the end; a
// control added later would have to be linked into the chain and watched separately.
QWidget *PlayerFlaeche::leisteBauen()
{
    const L l = L::of(this);
    auto *bar = new QWidget(m_koerper);
    bar->setObjectName(QStringLiteral("controls-region"));
    bar->setFocusPolicy(Qt::NoFocus);
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("#controls-region { background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
                                      " stop:0 rgba(0, 0, 0, 0), stop:1 rgba(0, 0, 0, 200)); }"
                                      " QLabel { color: white; }"));
    auto *spalte = new QVBoxLayout(bar);
    spalte->setContentsMargins(16, 24, 16, 12);
    spalte->setSpacing(4);

    auto *zeile = new QHBoxLayout;
    zeile->setSpacing(12);
    m_positionText = new QLabel(bar);
    m_positionText->setObjectName(QStringLiteral("player-position"));
    zeile->addWidget(m_positionText);
    m_zeitleiste = new Zeitleiste(Qt::Horizontal, bar);
    m_zeitleiste->setObjectName(QStringLiteral("timebar"));
    m_zeitleiste->setRange(0, kSliderSchritte);
    m_zeitleiste->setFocusPolicy(Qt::StrongFocus);
    m_zeitleiste->installEventFilter(this);
    // The slider's value is a share of the length in steps of 1/10,000, so 2500 asks for 0.25 of
    // the film. The share is turned into a time only in sliderGesetzt, with the length known at
    // that moment.
    connect(m_zeitleiste, &QSlider::sliderReleased, this,
            [this] { m_leiste->sliderGesetzt(double(m_zeitleiste->value()) / kSliderSchritte); });
    connect(m_zeitleiste, &QSlider::actionTriggered, this, [this](int action) {
        // Keys move it at once; the pointer grips the handle and seeks where it lets go.
        if (action == QAbstractSlider::SliderMove)
            return;
        // Qt emits actionTriggered before value() has taken over the new slider position. Reading
        // it directly would seek to the old place, so the read waits until the current event is
        // done.
        afterFrame(this, [this] { m_leiste->sliderGesetzt(double(m_zeitleiste->value()) / kSliderSchritte); });
    });
    zeile->addWidget(new FocusRing(m_zeitleiste, bar), 1);
    m_dauerText = new QLabel(bar);
    m_dauerText->setObjectName(QStringLiteral("player-dauer"));
    zeile->addWidget(m_dauerText);
    spalte->addLayout(zeile);

    auto *knoepfe = new QWidget(bar);
    knoepfe->setObjectName(QStringLiteral("player-knoepfe"));
    m_knoepfe = new FlowLayout(knoepfe, 4, true);
    // Wraps a control in a FocusRing, so the layout's item is the ring and the control itself is
    // one of its children. Code that walks the layout has to look at descendants too.
    auto dazu = [this, knoepfe](QWidget *w) {
        m_knoepfe->addWidget(new FocusRing(w, knoepfe));
        return w;
    };

    if (m_haken.spulKnoepfe) {
        QToolButton *anfang = knopf(QStringLiteral("player-anfang"), knoepfe);
        setSymbol(anfang, kSymbolFirstPage, Qt::white);
        anfang->setToolTip(l.vsToStart());
        connect(anfang, &QToolButton::clicked, m_leiste, &PlayerLeisteState::zumAnfang);
        dazu(anfang);
        QToolButton *zurueck = knopf(QStringLiteral("player-zurueckspulen"), knoepfe);
        setSymbol(zurueck, kSymbolFastRewind, Qt::white);
        zurueck->setToolTip(l.vsRewindTooltip());
        connect(zurueck, &QToolButton::clicked, this, [this] { m_leiste->steppedSeek(-1); });
        dazu(zurueck);
    }
    m_playPause = knopf(QStringLiteral("play-btn"), knoepfe);
    connect(m_playPause, &QToolButton::clicked, this, [this] {
        // A running seek is ended first; otherwise its next tick would go on moving the position
        // after the toggle.
        m_leiste->stopSeekMode();
        spielenOderPause();
        m_leiste->showControls();
    });
    dazu(m_playPause);
    if (m_haken.spulKnoepfe) {
        QToolButton *vor = knopf(QStringLiteral("player-vorspulen"), knoepfe);
        setSymbol(vor, MaterialSymbol::fastForward, Qt::white);
        vor->setToolTip(l.vsForwardTooltip());
        connect(vor, &QToolButton::clicked, this, [this] { m_leiste->steppedSeek(+1); });
        dazu(vor);
        QToolButton *ende = knopf(QStringLiteral("player-ende"), knoepfe);
        setSymbol(ende, kSymbolLastPage, Qt::white);
        ende->setToolTip(l.vsToEnd());
        connect(ende, &QToolButton::clicked, m_leiste, &PlayerLeisteState::zumEnde);
        dazu(ende);
    }
    for (QWidget *zusatz : std::as_const(m_haken.vorStopp)) {
        // These controls were made by the screen and not by knopf, so their focusable parts are
        // put under the filter here. Otherwise arrow keys pressed on them would not reach
        // leistenTaste.
        tastenBeobachten(zusatz);
        dazu(zusatz);
    }
    if (m_haken.stoppen) {
        QToolButton *stopp = knopf(QStringLiteral("player-stopp"), knoepfe);
        setSymbol(stopp, MaterialSymbol::stop, Qt::white);
        connect(stopp, &QToolButton::clicked, this, [this] {
            // Ends a running seek before the hook is called, so no tick seeks in a film that is
            // being stopped.
            m_leiste->stopSeekMode();
            m_haken.stoppen();
        });
        dazu(stopp);
    }
    auto *spuren = new TrackMenus(&m_player, knoepfe);
    tastenBeobachten(spuren);
    m_knoepfe->addWidget(spuren);
    for (QWidget *zusatz : std::as_const(m_haken.zusatz)) {
        tastenBeobachten(zusatz);
        dazu(zusatz);
    }
    auto *lautstaerke = new VolumeControl(&m_player, knoepfe);
    tastenBeobachten(lautstaerke);
    m_knoepfe->addWidget(lautstaerke);
    if (m_haken.vollbildUmschalten) {
        m_vollbildKnopf = knopf(QStringLiteral("player-vollbild"), knoepfe);
        connect(m_vollbildKnopf, &QToolButton::clicked, this, [this] { m_haken.vollbildUmschalten(); });
        dazu(m_vollbildKnopf);
    }
    spalte->addWidget(knoepfe);

    // The arrow keys walk the controls as they stand, the screen's own (made before the bar) among them.
    QWidget *vorher = m_zeitleiste;
    // Links the focusable descendants of each layout item one behind the other, starting at the
    // slider. leistenKette reads this chain back and stops at the first widget outside the bar, so
    // the bar's controls have to stay contiguous in it.
    for (int i = 0; i < m_knoepfe->count(); ++i) {
        QWidget *steuerung = m_knoepfe->itemAt(i)->widget();
        for (QWidget *w : QList<QWidget *>{steuerung} + steuerung->findChildren<QWidget *>()) {
            if (!(w->focusPolicy() & Qt::TabFocus))
                continue;
            QWidget::setTabOrder(vorher, w);
            vorher = w;
        }
    }

    m_blende = new LeistenBlende(bar);
    return bar;
}

// Watches the control and those descendants that can take the focus, as they exist at the time of
// the call. Children added afterwards are not covered.
void PlayerFlaeche::tastenBeobachten(QWidget *steuerung)
{
    for (QWidget *k : QList<QWidget *>{steuerung} + steuerung->findChildren<QWidget *>())
        if (k->focusPolicy() != Qt::NoFocus)
            k->installEventFilter(this);
}

void PlayerFlaeche::spielenOderPause()
{
    startDetached(umschalten(&m_player));
}

void PlayerFlaeche::zeigen(const PlayerFlaecheStand &stand)
{
    // Compared before m_stand is overwritten; afterwards the change could no longer be seen.
    const bool vollbildNeu = stand.vollbild != m_stand.vollbild;
    m_stand = stand;
    const L l = L::of(this);
    m_wach->setOn(stand.playing);
    m_band->setAktiv(stand.playing);
    if (m_ruckel)
        m_ruckel->setSpielt(stand.playing);
    m_ring->setVisible(stand.buffering);
    setSymbol(m_playPause, stand.playing ? MaterialSymbol::pause : MaterialSymbol::playArrow, Qt::white);
    if (m_vollbildKnopf) {
        setSymbol(m_vollbildKnopf, stand.vollbild ? kSymbolFullscreenExit : kSymbolFullscreen, Qt::white);
        m_vollbildKnopf->setToolTip(stand.vollbild ? l.vsExitFullscreen() : l.vsFullscreen());
    }
    m_zurueck->setTitle(stand.titel);
    m_fehler->setText(stand.fehler);
    // Outside full screen the page shows it below the picture.
    m_fehler->setVisible(stand.vollbild && !stand.fehler.isEmpty());
    m_positionText->setText(messagePosition(stand.position));
    m_dauerText->setText(messagePosition(stand.dauer));
    // While the user holds the handle, playback progress must not pull it away from the pointer.
    if (!m_zeitleiste->isSliderDown()) {
        // 30 minutes of 120 give 0.25, which is slider value 2500. An unknown length of zero gives
        // 0 rather than a division by zero, and a position past the end is held at 1.
        const double anteil =
            stand.dauer.count() > 0 ? std::clamp(double(stand.position.count()) / stand.dauer.count(), 0.0, 1.0) : 0;
        // Setting the value from playback must not look like a change made by the user to anyone
        // listening to the slider.
        const QSignalBlocker still(m_zeitleiste);
        m_zeitleiste->setValue(qRound(anteil * kSliderSchritte));
    }
    leisteAnzeigen();
    if (vollbildNeu)
        anordnen();
}

void PlayerFlaeche::leisteAnzeigen()
{
    const bool sichtbar = m_leiste->sichtbar();
    // Hiding takes the focus from the bar's controls: whether it was there decides where it goes next.
    if (!sichtbar && m_blende->isShown())
        m_leisteHatteFokus = m_steuerung->isAncestorOf(QApplication::focusWidget());
    m_blende->setShown(sichtbar);
    m_zurueck->setVisible(m_stand.vollbild);
    m_zurueck->setShown(sichtbar);
    if (const std::optional<PlayerLeisteState::SeekText> text = m_leiste->seekText()) {
        m_seekSymbol->setPixmap(materialPixmap(text->richtung < 0 ? kSymbolFastRewind : MaterialSymbol::fastForward,
                                               kSeekSymbol, Qt::white, devicePixelRatioF()));
        m_seekZeile->setText(seekZeile(L::of(this), *text));
        // The size has to fit the new text before anordnen centres the box, since that uses the
        // box's current rectangle.
        m_seekText->adjustSize();
        m_seekText->show();
    } else {
        m_seekText->hide();
    }
    anordnen();
}

// Held in a QPointer, so if the screen deletes the control, anordnen and fokusRaus simply see
// null.
void PlayerFlaeche::setUeberLeiste(QWidget *knopf)
{
    m_ueberLeiste = knopf;
    knopf->setParent(m_koerper);
    anordnen();
}

int PlayerFlaeche::leistenHoehe() const
{
    // The buttons wrap, so the height depends on the width. Qt returns -1 when the layout has no
    // such dependence, and the size hint then serves instead.
    const int hoehe = m_steuerung->heightForWidth(m_koerper->width());
    return hoehe > 0 ? hoehe : m_steuerung->sizeHint().height();
}

void PlayerFlaeche::leisteVermessen()
{
    // Cleared before measuring, so a layout request from now on can schedule a new measurement.
    m_vermessenGeplant = false;
    // A difference of one pixel is tolerated: going from 96 to 97 changes nothing, while a new row
    // that makes it 140 triggers a new layout.
    if (std::abs(leistenHoehe() - m_leistenHoehe) > 1)
        anordnen();
}

void PlayerFlaeche::anordnen()
{
    const QRect r = m_koerper->rect();
    m_ring->setGeometry(QRect(QPoint(), m_ring->sizeHint()).translated(r.center() - QPoint(24, 24)));
    if (m_ruckel)
        m_ruckel->setGeometry(r);
    m_seekText->move(r.center() - m_seekText->rect().center());
    const int zurueckHoehe = m_zurueck->sizeHint().height();
    m_zurueck->setGeometry(0, 0, r.width(), zurueckHoehe);
    // In full screen the marquee starts right below the back bar; otherwise it sits at the top
    // edge.
    m_band->setGeometry(0, m_stand.vollbild ? zurueckHoehe : 0, r.width(), m_band->sizeHint().height());
    m_fehler->setGeometry(r.adjusted(kFehlerRand, kFehlerRand, -kFehlerRand, -kFehlerRand));
    m_leistenHoehe = leistenHoehe();
    m_steuerung->setGeometry(0, r.height() - m_leistenHoehe, r.width(), m_leistenHoehe);
    // The error label covers almost the whole picture, so the controls are raised above it. The
    // raise calls below continue the stack: the screen's own control, then the back bar, and the
    // marquee on top.
    m_steuerung->raise();
    if (m_ueberLeiste) {
        m_ueberLeiste->adjustSize();
        // The lower edge depends on the bar: in a picture 720 high with a bar of 100 it is 604
        // while the bar shows and 704 once it is hidden.
        const int unten = r.height() - kUeberLeisteRand - (m_leiste->sichtbar() ? m_leistenHoehe : 0);
        m_ueberLeiste->move(r.width() - kUeberLeisteRand - m_ueberLeiste->width(), unten - m_ueberLeiste->height());
        m_ueberLeiste->raise();
    }
    m_zurueck->raise();
    m_band->raise();
}

void PlayerFlaeche::videoFokussieren()
{
    fokusBald(m_koerper);
}

void PlayerFlaeche::fokusBald(QWidget *node)
{
    TvFocusRegistry::fokusAuf(node, m_haken.fokusMarke);
}

void PlayerFlaeche::fokusRaus()
{
    // The flag is consumed in either mode, so an earlier hide cannot send the focus back a second
    // time.
    const bool leisteHatteFokus = std::exchange(m_leisteHatteFokus, false);
    if (m_stand.vollbild) {
        // The screen's control above the bar stays when the bar goes, and so does its focus.
        QWidget *fokus = QApplication::focusWidget();
        if (!m_ueberLeiste || !m_ueberLeiste->isVisible() || !m_ueberLeiste->isAncestorOf(fokus))
            videoFokussieren();
        return;
    }
    if (leisteHatteFokus && m_haken.fokusZurueck)
        m_haken.fokusZurueck();
}

// Collects the controls that arrow keys can reach right now, in focus order and without the
// slider. Hidden and disabled ones are left out, and the list is built anew for each key because
// the screen may have changed them.
QList<QWidget *> PlayerFlaeche::leistenKette() const
{
    QList<QWidget *> kette;
    for (QWidget *w = m_zeitleiste->nextInFocusChain(); w && w != m_zeitleiste; w = w->nextInFocusChain()) {
        if (!m_steuerung->isAncestorOf(w))
            break;
        // Visibility is asked relative to the bar, so a control counts even while an ancestor of
        // the bar is hidden.
        if (w->focusPolicy() & Qt::TabFocus && w->isVisibleTo(m_steuerung) && w->isEnabled())
            kette << w;
    }
    return kette;
}

// Handles a key for the picture and returns true when it is used up. The first press of a seek key
// jumps once, its auto-repeats turn into a held seek, and the real release ends that seek.
bool PlayerFlaeche::vollbildTaste(QKeyEvent *event, bool gedrueckt)
{
    const std::optional<PlayerAction> a = aktion(event);
    if (!gedrueckt) {
        // A held key ends on its real release only.
        if (event->isAutoRepeat())
            return true;
        if (m_leiste->seekLaeuft() && (a == PlayerAction::seekBack || a == PlayerAction::seekForward)) {
            m_leiste->stopSeekMode();
            return true;
        }
        return false;
    }
    if (a == PlayerAction::exitFullscreen) {
        if (m_haken.exitTaste)
            m_haken.exitTaste();
        else
            m_haken.vollbildVerlassen();
        return true;
    }
    if (event->isAutoRepeat()) {
        if (a == PlayerAction::seekForward)
            m_leiste->haltespulen(+1);
        else if (a == PlayerAction::seekBack)
            m_leiste->haltespulen(-1);
        // Repeats of other bound keys are swallowed, so holding play/pause toggles once and not on
        // each repeat.
        return a.has_value();
    }
    // exitFullscreen was dealt with above, so it stands in here for a key without an action and
    // leads to the false branch.
    switch (a.value_or(PlayerAction::exitFullscreen)) {
    case PlayerAction::seekBack:
        m_leiste->jumpSeek(-1);
        break;
    case PlayerAction::seekForward:
        m_leiste->jumpSeek(+1);
        break;
    case PlayerAction::playPause:
        m_leiste->stopSeekMode();
        spielenOderPause();
        break;
    case PlayerAction::showControls:
        m_leiste->showControls();
        // Up goes to the back button at the top; other keys bound to this action go to play/pause
        // in the bar.
        fokusBald(pfeil(event) == Qt::Key_Up ? static_cast<QWidget *>(m_zurueck->backButton()) : m_playPause);
        return true;
    case PlayerAction::exitFullscreen:
        return false;
    }
    m_leiste->showControls();
    return true;
}

// Moves the focus between the bar's controls; each press also keeps the bar up. Returning false
// leaves the key to the control that has the focus.
bool PlayerFlaeche::leistenTaste(QObject *watched, QKeyEvent *event)
{
    m_leiste->showControls();
    if (watched == m_zeitleiste)
        return zeitleistenTaste(event);
    const std::optional<int> p = pfeil(event);
    if (!p)
        return false;
    // Holding Up or Down must not run on through the areas; only Left and Right repeat. Full
    // screen swallows the repeat, while a page gets it for its own navigation.
    if (event->isAutoRepeat() && *p != Qt::Key_Left && *p != Qt::Key_Right)
        return m_stand.vollbild;
    const QList<QWidget *> kette = leistenKette();
    // The index is -1 when the focus is on something outside the chain; Left and Right then move
    // nothing but are still used up. At either end the focus stays put instead of wrapping round.
    const qsizetype hier = kette.indexOf(QApplication::focusWidget());
    switch (*p) {
    case Qt::Key_Right:
        if (hier >= 0 && hier + 1 < kette.size())
            kette.at(hier + 1)->setFocus(Qt::TabFocusReason);
        return true;
    case Qt::Key_Left:
        if (hier > 0)
            kette.at(hier - 1)->setFocus(Qt::BacktabFocusReason);
        return true;
    case Qt::Key_Up:
        fokusBald(m_zeitleiste);
        return true;
    default:
        return m_stand.vollbild;
    }
}

// Only Up and Down are taken, to leave the slider. Left and Right return false, so QSlider moves
// its value itself and the seek follows through actionTriggered.
bool PlayerFlaeche::zeitleistenTaste(QKeyEvent *event)
{
    const std::optional<int> p = pfeil(event);
    if (p == Qt::Key_Up) {
        videoFokussieren();
        return true;
    }
    if (p == Qt::Key_Down) {
        fokusBald(m_playPause);
        return true;
    }
    return false;
}

bool PlayerFlaeche::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto *taste = static_cast<QKeyEvent *>(event);
        const bool gedrueckt = event->type() == QEvent::KeyPress;
        if (watched == m_koerper) {
            // In full screen the exit key counts wherever in the area the focus is; other keys only on the picture.
            const bool exitTaste = gedrueckt && m_stand.vollbild && aktion(taste) == PlayerAction::exitFullscreen;
            // Qt passes a key the focused child ignored on to its parents, so m_koerper also sees
            // keys meant for the bar. Without this check such a key would seek or toggle playback
            // as well.
            if (QApplication::focusWidget() != m_koerper && !exitTaste)
                return false;
            if (vollbildTaste(taste, gedrueckt)) {
                event->accept();
                return true;
            }
            return false;
        }
        if (!gedrueckt || !m_steuerung->isAncestorOf(qobject_cast<QWidget *>(watched)))
            return false;
        if (leistenTaste(watched, taste)) {
            event->accept();
            return true;
        }
        return false;
    }
    case QEvent::MouseButtonPress:
        if (watched == m_koerper) {
            m_leiste->toggleControls();
            return true;
        }
        break;
    case QEvent::MouseMove:
        if (watched == m_koerper)
            m_leiste->showControls();
        break;
    case QEvent::Resize:
        if (watched == m_koerper)
            anordnen();
        break;
    case QEvent::LayoutRequest:
        // The bar's buttons changed: it is measured once the frame has laid them out.
        if (watched == m_steuerung && !std::exchange(m_vermessenGeplant, true))
            afterFrame(this, [this] { leisteVermessen(); });
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tolvek
