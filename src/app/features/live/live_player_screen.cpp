/*
 * Builds the live TV page as a picture widget with hand-placed layers over it and turns keys,
 * presses, swipes and the wheel into calls on LivePlayerScreenState. That object gives access to
 * the channel, the player and the recording; its geaendert signal leads back to zeigen(), which
 * refreshes the widgets and ends in anordnen(). Keys that a focused control declines climb through
 * the bars' scope to onKey(), so the effect of a key depends on where the focus lies. Longer
 * actions are coroutines that wait for a guide, sheet or dialog and check that the page still
 * exists before they use it again.
 */
#include "features/live/live_player_screen.h"

#include "core/config/app_settings.h"
#include "core/config/app_theme.h"
#include "core/playback/player_registry.h"
#include "core/profiles/profile_manager.h"
#include "core/support/support_laufschrift.h"
#include "core/utils/clock.h"
#include "core/utils/detached_task.h"
#include "core/utils/mask.h"
#include "core/utils/quality_variants.h"
#include "features/live/aufnahme_blatt.h"
#include "features/live/epg_guide_screen.h"
#include "features/live/live_aufnahme.h"
#include "features/live/programm_zeilen.h"
#include "features/live/variant_sheet.h"
#include "features/shared/after_frame.h"
#include "features/shared/bildschirm_wach.h"
#include "features/shared/focus_ring.h"
#include "features/shared/focus_traversal.h"
#include "features/shared/fokus_knopf.h"
#include "features/shared/hdr_zeichen.h"
#include "features/shared/lade_ring.h"
#include "features/shared/leisten_blende.h"
#include "features/shared/load_error.h"
#include "features/shared/plakat_bild.h"
#include "features/shared/rand_frei.h"
#include "features/shared/symbol_icon.h"
#include "features/shared/text_label.h"
#include "features/shared/track_menus.h"
#include "features/shared/tv_focus_scope.h"
#include "features/shared/vollbild.h"
#include "features/shared/volume_control.h"
#include "l10n/app_localizations.h"
#include "player/player_controller.h"
#include "player/player_texte.h"
#include "root/messenger.h"
#include "root/navigator.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPointingDevice>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tolvek {

namespace {

constexpr int kObenHoehe = 72;
constexpr int kLogo = 34;
// Handed to PlakatBild next to the drawn size of 34, so it is larger than the space the logo takes
// up in the bar.
constexpr int kLogoDecode = 96;
constexpr int kRecOben = 64;
constexpr int kRecRechts = 16;
/// Left and right padding of the line over the picture.
constexpr int kZeilePolster = 14;

// The badge names the quality the channel's name claims.
QString rangLabel(int rank)
{
    // Ranks are matched exactly, with no rounding to a neighbour: 1080 gives "FHD", while 1440 or
    // 0 falls through to "Standard".
    switch (rank) {
    case 2160:
        return QStringLiteral("4K");
    case 1080:
        return QStringLiteral("FHD");
    case 720:
        return QStringLiteral("HD");
    case 480:
        return QStringLiteral("SD");
    default:
        return QStringLiteral("Standard");
    }
}

// The page body: the focus node whose key handler is the screen's.
class Koerper : public QWidget
{
public:
    // The three handlers come in as functions so that the screen can keep its key, press and wheel
    // logic in its own methods. Strong focus is needed because this widget holds the focus
    // whenever no control has it.
    Koerper(std::function<bool(QKeyEvent *)> taste, std::function<bool(QMouseEvent *)> druck,
            std::function<void(QWheelEvent *)> rad)
        : m_taste(std::move(taste)), m_druck(std::move(druck)), m_rad(std::move(rad))
    {
        setObjectName(QStringLiteral("live-video"));
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    // The handler's answer becomes the accepted flag. A false lets Qt offer the key to the parent
    // widget, so a handler must return true for each key it has acted on.
    void keyPressEvent(QKeyEvent *event) override { event->setAccepted(m_taste(event)); }
    void mousePressEvent(QMouseEvent *event) override { event->setAccepted(m_druck(event)); }
    // The wheel handler gives no answer; the event keeps the accepted state it arrived with.
    void wheelEvent(QWheelEvent *event) override { m_rad(event); }

private:
    std::function<bool(QKeyEvent *)> m_taste;
    std::function<bool(QMouseEvent *)> m_druck;
    std::function<void(QWheelEvent *)> m_rad;
};

// The retry under the message of a source that made no address. The arrows pass it by: they zap, leave and open the
// guide as on the picture.
class NochmalKnopf : public QPushButton
{
public:
    explicit NochmalKnopf(QWidget *parent) : QPushButton(parent)
    {
        setObjectName(QStringLiteral("live-nochmal"));
        setFocusPolicy(Qt::StrongFocus);
        fuelle(this);
        setSymbol(this, MaterialSymbol::refresh,
                  AppAccent::byName(ProfileManager::instance().effectiveAccent()).onPrimary());
        // Starts hidden explicitly, because zeigen() reads isHidden() to notice the moment the
        // button first appears and should get the focus.
        hide();
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // An ignored arrow climbs to the picture widget and ends in onKey(). The base class would
        // otherwise be free to spend it on moving the focus to another widget.
        if (directionOfKey(event->key()))
            event->ignore();
        else
            QPushButton::keyPressEvent(event);
    }
};

// The scope of both bars: the arrow keys move among their controls.
class LeistenBereich : public TvFocusScope
{
public:
    using TvFocusScope::TvFocusScope;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (const std::optional<FocusDirection> richtung = directionOfKey(event->key())) {
            // If moveFocusDirectional() answers false, the key climbs on to onKey(), which
            // declines it too while a bar control has the focus. An arrow at the end of a row
            // therefore does not zap.
            event->setAccepted(moveFocusDirectional(this, *richtung));
            return;
        }
        // Must stay ignored: Escape and Back reach onKey() this way, which then hands the focus
        // back to the picture.
        event->ignore();
    }
};

// A bar over a dark gradient that fades towards the picture.
class Leiste : public QWidget
{
public:
    Leiste(bool oben, QWidget *parent) : QWidget(parent), m_oben(oben) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The gradient starts at the outer edge of the screen: at y = 0 for the upper bar, at y =
        // height() for the lower one. Alpha runs from 217 of 255, about 85 %, down to clear at the
        // side facing the picture.
        QLinearGradient verlauf(0, m_oben ? 0 : height(), 0, m_oben ? height() : 0);
        verlauf.setColorAt(0, QColor(0, 0, 0, 217));
        verlauf.setColorAt(1, QColor(0, 0, 0, 0));
        painter.fillRect(rect(), verlauf);
    }

private:
    bool m_oben;
};

// One line cut with an ellipsis at the label's width.
class Einzeiler : public TextLabel
{
public:
    explicit Einzeiler(QWidget *parent = nullptr) : TextLabel(parent)
    {
        setTextFormat(Qt::PlainText);
        // The text's own width must not count in the layout. Otherwise a long title would demand
        // room and push its neighbours instead of being cut, and each cut text would change the
        // size hint again.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    void setVollText(const QString &text)
    {
        // The uncut text is kept apart because text() holds the shortened form; cutting that again
        // after the label grows could not bring the lost letters back.
        m_voll = text;
        kuerzen();
    }
    QString vollText() const { return m_voll; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        kuerzen();
    }

private:
    // Measures with the font set at this moment, so a new font has to be in place before
    // setVollText() is called.
    void kuerzen() { setText(fontMetrics().elidedText(m_voll, Qt::ElideRight, width())); }
    QString m_voll;
};

// Taps show the bars; swipes of a finger or pen zap.
class Beruehrflaeche : public QWidget
{
public:
    // `wischen` receives a signed horizontal speed in pixels per second, negative for a swipe to
    // the left. `tippen` is called for a mouse click as well as for a finger.
    Beruehrflaeche(std::function<void()> tippen, std::function<void(double)> wischen, QWidget *parent)
        : QWidget(parent), m_tippen(std::move(tippen)), m_wischen(std::move(wischen))
    {
        setObjectName(QStringLiteral("live-beruehrung"));
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton) {
            event->ignore(); // the page's own press handling takes the other buttons
            return;
        }
        // Position and time are kept for the release, which works out distance and speed from
        // them.
        m_start = event->position();
        m_startMs = event->timestamp();
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        const QPointF weg = event->position() - m_start;
        // Less movement than Qt's drag distance counts as a tap, for each kind of pointer. The
        // check comes before the device test so that a mouse click still shows the bars.
        if (weg.manhattanLength() < QApplication::startDragDistance()) {
            m_tippen();
            return;
        }
        const QInputDevice::DeviceType art = event->pointingDevice()->type();
        const bool stift = art == QInputDevice::DeviceType::Stylus || art == QInputDevice::DeviceType::Airbrush;
        // A mouse drag ends here, and so does a movement that is not mainly horizontal: 80 across
        // and 30 down passes, 30 across and 80 down does not, and equal parts do not either.
        if ((art != QInputDevice::DeviceType::TouchScreen && !stift) || std::abs(weg.x()) <= std::abs(weg.y()))
            return;
        // The signed conversion keeps the subtraction from wrapping around, and the minimum of 1
        // avoids a division by zero. Example: 120 pixels to the left in 200 ms gives -120 * 1000 /
        // 200 = -600.
        const qint64 dauerMs = std::max<qint64>(1, qint64(event->timestamp()) - qint64(m_startMs));
        m_wischen(weg.x() * 1000.0 / double(dauerMs));
    }

private:
    std::function<void()> m_tippen;
    std::function<void(double)> m_wischen;
    QPointF m_start;
    quint64 m_startMs = 0;
};

// Makes a bar button and puts it into the row inside a FocusRing. It is the ring that the layout
// knows, which is why zeigen() shows and hides these controls through parentWidget(): hiding the
// button alone would leave the ring's place in the row.
QToolButton *leistenKnopf(const char *name, int symbolGroesse, QWidget *parent, QLayout *reihe)
{
    auto *knopf = new QToolButton;
    knopf->setObjectName(QString::fromLatin1(name));
    knopf->setFocusPolicy(Qt::StrongFocus);
    knopf->setAutoRaise(true);
    knopf->setIconSize(QSize(symbolGroesse, symbolGroesse));
    knopf->setStyleSheet(QStringLiteral("color: white;"));
    reihe->addWidget(new FocusRing(knopf, parent));
    return knopf;
}

// Works on copies of the widget's font and palette, so everything but size, weight and text colour
// stays as it was.
void schrift(QWidget *w, int punkte, bool halbfett, const QColor &farbe)
{
    QFont f = w->font();
    f.setPointSize(punkte);
    f.setWeight(halbfett ? QFont::DemiBold : QFont::Normal);
    w->setFont(f);
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, farbe);
    w->setPalette(p);
}

// A button may only be focused while the focus lies inside `scope`.
bool fokusIn(const QWidget *scope)
{
    // There is no focus widget while the application is inactive, hence the null check. A widget
    // is not its own ancestor, so focus on `scope` itself does not count.
    const QWidget *f = QApplication::focusWidget();
    return f && scope->isAncestorOf(f);
}

} // namespace

LivePlayerScreen::LivePlayerScreen(QList<LiveChannel> channels, int startIndex, QList<LiveChannel> allChannels,
                                   QWidget *parent, LivePlayerUmgebung umgebung)
    : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    p.setColor(QPalette::WindowText, Qt::white);
    setPalette(p);

    // Comes first because the layers below take the player and the scheduler from it, and their
    // callbacks call into it. As a child of the screen it is deleted along with it.
    m_state =
        new LivePlayerScreenState(std::move(channels), startIndex, std::move(allChannels), std::move(umgebung), this);
    PlayerController *player = &m_state->controller();

    m_video = new Koerper([this](QKeyEvent *e) { return onKey(e); }, [this](QMouseEvent *e) { return onPress(e); },
                          [this](QWheelEvent *e) { m_state->rollen(e->angleDelta().y()); });
    // The layers over the picture have no layout; this filter catches the Resize events after
    // which anordnen() places them anew.
    m_video->installEventFilter(this);
    // Starts switched off; zeigen() turns it on and off with playing(). This wrapper, not m_video,
    // is what goes into the grid.
    m_wach = new BildschirmWach(false, new Vollbild(m_video), this);
    auto *stapel = new QGridLayout(this);
    stapel->setContentsMargins(0, 0, 0, 0);
    stapel->addWidget(m_wach, 0, 0);

    // The layers over the picture, from the bottom up.
    new HdrZeichen(*player, m_video, m_state->scheduler());
    m_band = SupportLaufschrift::instance().band(m_video);
    // Made before the message, the retry button and the bars, so it lies beneath them and gets
    // just the presses they leave over.
    m_beruehrung =
        new Beruehrflaeche([this] { m_state->showOverlay(); }, [this](double v) { m_state->wischen(v); }, m_video);
    m_puffer = new LadeRing(m_video);
    m_puffer->setObjectName(QStringLiteral("live-ring"));
    m_fehler = new TextLabel(m_video);
    m_fehler->setObjectName(QStringLiteral("live-fehler"));
    m_fehler->setAlignment(Qt::AlignCenter);
    m_fehler->setWordWrap(true);
    m_fehler->setTextFormat(Qt::PlainText);
    schrift(m_fehler, 16, false, AppAccent::errorColor());
    m_nochmal = new NochmalKnopf(m_video);
    connect(m_nochmal, &QPushButton::clicked, this, [this] { startDetached(m_state->tune()); });
    m_recZeichen = new QFrame(m_video);
    m_recZeichen->setObjectName(QStringLiteral("live-rec"));
    m_recZeichen->setStyleSheet(QStringLiteral("#live-rec { background: rgba(0, 0, 0, 153); border-radius: 6px; }"));
    auto *recReihe = new QHBoxLayout(m_recZeichen);
    recReihe->setContentsMargins(8, 4, 8, 4);
    recReihe->setSpacing(6);
    auto *recPunkt = new TextLabel(QStringLiteral("●"));
    schrift(recPunkt, 9, false, AppAccent::errorColor());
    recReihe->addWidget(recPunkt);
    m_recText = new TextLabel;
    m_recText->setObjectName(QStringLiteral("live-rec-text"));
    schrift(m_recText, 12, false, Qt::white);
    recReihe->addWidget(m_recText);
    // Presses on the recording mark go through to the touch surface, so the mark leaves no dead
    // spot on the picture.
    m_recZeichen->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_recZeichen->hide();

    m_bars = new LeistenBereich(m_video);
    m_bars->setObjectName(QStringLiteral("live-bars"));
    // The scope itself must not hold the focus: fokusIn() looks at descendants, so onKey() would
    // take such a focus for one on the picture.
    m_bars->setFocusPolicy(Qt::NoFocus);
    setSkipTraversal(m_bars);

    m_oben = new Leiste(true, m_bars);
    m_oben->setObjectName(QStringLiteral("live-oben"));
    auto *obenReihe = new QHBoxLayout(m_oben);
    obenReihe->setContentsMargins(16, 8, 16, 8);
    obenReihe->setSpacing(12);
    m_zurueck = leistenKnopf("live-zurueck", 24, m_oben, obenReihe);
    setSymbol(m_zurueck, MaterialSymbol::arrowBack, Qt::white);
    m_zurueck->setToolTip(QCoreApplication::translate("QFileDialog", "Back"));
    connect(m_zurueck, &QToolButton::clicked, this, &LivePlayerScreen::back);
    // An empty holder of fixed size keeps the logo's place in the row, so logoSetzen() can swap
    // the picture inside it without touching the layout.
    m_logoPlatz = new QWidget;
    m_logoPlatz->setFixedSize(kLogo, kLogo);
    obenReihe->addWidget(m_logoPlatz);
    obenReihe->addSpacing(10 - obenReihe->spacing());
    m_titel = new Einzeiler;
    m_titel->setObjectName(QStringLiteral("live-titel"));
    schrift(m_titel, 18, true, Qt::white);
    obenReihe->addWidget(m_titel, 1);
    m_obenBlende = new LeistenBlende(m_oben);

    m_unten = new Leiste(false, m_bars);
    m_unten->setObjectName(QStringLiteral("live-unten"));
    // The programme lines take a row of their own above the controls: beside them a TV's width left the title
    // no room.
    auto *untenSpalte = new QVBoxLayout(m_unten);
    untenSpalte->setContentsMargins(16, 8, 16, 12);
    untenSpalte->setSpacing(4);
    untenSpalte->setAlignment(Qt::AlignBottom);
    auto *untenReihe = new QHBoxLayout;
    untenReihe->setSpacing(8);
    auto *epg = new QVBoxLayout;
    epg->setSpacing(2);
    m_epgJetzt = new Einzeiler;
    m_epgJetzt->setObjectName(QStringLiteral("live-epg-jetzt"));
    m_epgDanach = new Einzeiler;
    m_epgDanach->setObjectName(QStringLiteral("live-epg-danach"));
    schrift(m_epgDanach, 13, false, QColor(255, 255, 255, 179));
    epg->addWidget(m_epgJetzt);
    epg->addWidget(m_epgDanach);
    untenSpalte->addLayout(epg);
    untenSpalte->addLayout(untenReihe);
    untenReihe->addStretch(1);
    m_pause = leistenKnopf("live-pause", 30, m_unten, untenReihe);
    connect(m_pause, &QToolButton::clicked, this, [this] { startDetached(m_state->togglePause()); });
    m_neustart = leistenKnopf("live-neustart", 28, m_unten, untenReihe);
    setSymbol(m_neustart, MaterialSymbol::replay, Qt::white);
    connect(m_neustart, &QToolButton::clicked, this, [this] { startDetached(restartProgramme()); });
    m_live = leistenKnopf("live-jetzt", 28, m_unten, untenReihe);
    setSymbol(m_live, MaterialSymbol::fastForward, AppAccent::errorColor());
    m_live->setStyleSheet(QStringLiteral("color: %1;").arg(AppAccent::errorColor().name()));
    connect(m_live, &QToolButton::clicked, this, [this] { startDetached(m_state->goLive()); });
    untenReihe->addWidget(new VolumeControl(player, m_unten));
    m_aufnahme = leistenKnopf("live-aufnahme", 30, m_unten, untenReihe);
    setSymbol(m_aufnahme, MaterialSymbol::record, Qt::white);
    connect(m_aufnahme, &QToolButton::clicked, this, [this] { startDetached(onRecordPressed()); });
    m_badge = new QPushButton;
    m_badge->setObjectName(QStringLiteral("live-quality"));
    m_badge->setFlat(true);
    m_badge->setStyleSheet(QStringLiteral("QPushButton { color: white; background: rgba(0, 0, 0, 140); "
                                          "border-radius: 8px; padding: 4px 10px; }"));
    connect(m_badge, &QPushButton::clicked, this, &LivePlayerScreen::showVariantPicker);
    untenReihe->addWidget(new FocusRing(m_badge, m_unten, 8));
    untenReihe->addWidget(new TrackMenus(player, m_unten));
    m_untenBlende = new LeistenBlende(m_unten);
    Messenger::instance().keepClearOf(m_unten);

    connect(m_state, &LivePlayerScreenState::geaendert, this, &LivePlayerScreen::zeigen);
    connect(m_state, &LivePlayerScreenState::playerBereit, this, &LivePlayerScreen::videoEinsetzen);
    // The player may have become ready before the connection above existed, and that signal would
    // be missed. If both paths run, the guard in videoEinsetzen() stops the second.
    if (m_state->playerIstBereit())
        videoEinsetzen();
    connect(&PlayerRegistry::instance(), &PlayerRegistry::phaseGeaendert, m_state,
            &LivePlayerScreenState::didChangeAppLifecycleState);
    // Mouse movement anywhere over the screen, whichever layer lies under the pointer.
    qApp->installEventFilter(this);
    // The first pass fills texts, icons and visibility; up to here the widgets carry no content,
    // since no signal has arrived yet.
    zeigen();
    // Gives the picture the focus once the page is up, so that the first key press lands in
    // onKey() without a click.
    afterFrame(m_video, [video = m_video] { video->setFocus(Qt::OtherFocusReason); });
}

LivePlayerScreen::~LivePlayerScreen()
{
    // The application object outlives the page, so the filter is taken out before the members that
    // eventFilter() reads are gone.
    qApp->removeEventFilter(this);
}

// Puts the video widget in the same grid cell as the picture layers, beneath them. It runs once;
// later calls return at the guard.
void LivePlayerScreen::videoEinsetzen()
{
    if (m_bild)
        return;
    m_bild = m_state->buildVideo();
    m_bild->setParent(this);
    // With the focus on the video, key presses would bypass m_video and so never reach onKey().
    m_bild->setFocusPolicy(Qt::NoFocus);
    // The video reaches into the band of the picture border; the layers above stay inside it.
    static_cast<QGridLayout *>(layout())->addLayout(new RandFrei(m_bild), 0, 0);
    // A widget added later lies on top of its siblings, so without this the video would cover the
    // layers.
    m_bild->lower();
    // A child added to a page that is already visible stays hidden until it is shown explicitly.
    m_bild->show();
}

// Serves two registrations: on m_video for resizes and on the application for mouse movement. It
// watches without swallowing, since a true from here would take the event away from its receiver.
bool LivePlayerScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_video && event->type() == QEvent::Resize) {
        anordnen();
        return false;
    }
    if (event->type() == QEvent::MouseMove) {
        // The application filter also sees objects that are not widgets, such as windows; for
        // those the cast gives null and the movement is skipped.
        auto *w = qobject_cast<QWidget *>(watched);
        const auto *maus = static_cast<QMouseEvent *>(event);
        // Movement that Qt synthesizes from touch is left out, so a swipe does not keep the bars
        // up the way a moved mouse does.
        if (w && (w == m_video || m_video->isAncestorOf(w)) && maus->source() == Qt::MouseEventNotSynthesized)
            m_state->bumpOverlay();
    }
    return QWidget::eventFilter(watched, event);
}

// Tooltips and messages are fetched anew in zeigen(), so running it again is enough to switch them
// to the new language.
void LivePlayerScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        zeigen();
}

// Places the layers by hand, on each resize and at the end of zeigen(). The order matters: the
// message reads the ring's place, the retry button reads the message's, and the mask needs both
// bars set.
void LivePlayerScreen::anordnen()
{
    const QRect r = m_video->rect();
    const bool leisten = m_state->overlayVisible();
    m_band->setGeometry(0, 0, r.width(), m_band->sizeHint().height());
    // With the bars up, the touch surface shrinks to the strip between them; without them it
    // covers the whole picture. The lower limit of 0 keeps a very low window from giving a
    // negative height.
    m_beruehrung->setGeometry(leisten ? QRect(0, kObenFrei, r.width(), std::max(0, r.height() - kObenFrei - kUntenFrei))
                                      : r);
    const QSize ring = m_puffer->sizeHint();
    m_puffer->setGeometry(QRect(r.center() - QPoint(ring.width() / 2, ring.height() / 2), ring));
    // As wide as its text, at most the picture's width less a margin; a longer text wraps.
    const int textBreite = m_fehler->fontMetrics().horizontalAdvance(m_fehler->text()) + 2 * kZeilePolster + 4;
    // The width allows for the style sheet's padding of 14 on either side plus 4 spare, so a short
    // line does not wrap. On a picture 1280 wide, a text of 400 gets 400 + 28 + 4 = 432, while a
    // very long one stops at 1280 - 96 = 1184 and wraps.
    const int fehlerBreite = std::min(std::max(0, r.width() - 96), textBreite);
    const int fehlerHoehe = m_fehler->heightForWidth(fehlerBreite);
    // Under a ring the line stands below it; alone it takes the middle.
    const int fehlerOben = m_puffer->isHidden() ? (r.height() - fehlerHoehe) / 2 : m_puffer->geometry().bottom() + 16;
    m_fehler->setGeometry((r.width() - fehlerBreite) / 2, fehlerOben, fehlerBreite, fehlerHoehe);
    const QSize nochmal = m_nochmal->sizeHint();
    m_nochmal->setGeometry((r.width() - nochmal.width()) / 2, m_fehler->geometry().bottom() + 16, nochmal.width(),
                           nochmal.height());
    const QSize rec = m_recZeichen->sizeHint();
    m_recZeichen->setGeometry(r.width() - kRecRechts - rec.width(), kRecOben, rec.width(), rec.height());
    m_bars->setGeometry(r);
    m_oben->setGeometry(0, 0, r.width(), kObenHoehe);
    m_unten->setGeometry(0, r.height() - kUntenFrei, r.width(), kUntenFrei);
    // Only the bars themselves take pointers; the rest of the scope lets them through to the layers below.
    m_bars->setMask(QRegion(m_oben->geometry()) + QRegion(m_unten->geometry()));
}

void LivePlayerScreen::logoSetzen()
{
    const QString adresse = m_state->channel().logo().value_or(QString());
    // zeigen() comes by on each state change, so an unchanged address must return here; otherwise
    // the picture would be thrown away and built again each time.
    if (adresse == m_logoAdresse && (m_logo || adresse.isEmpty()))
        return;
    m_logoAdresse = adresse;
    delete m_logo;
    m_logoPlatz->setVisible(!adresse.isEmpty());
    if (adresse.isEmpty())
        return;
    PlakatOptionen optionen;
    optionen.breite = kLogo;
    optionen.hoehe = kLogo;
    m_logo = new PlakatBild(adresse, kLogoDecode, optionen, m_logoPlatz);
    m_logo->setGeometry(m_logoPlatz->rect());
    // Needed because the holder is usually visible by now, and a child created later does not show
    // itself.
    m_logo->show();
}

// Brings all widgets in line with the state and may be called at any time. The m_gezeigt members
// remember what was last applied, so icons, fonts and style sheets are redone when their value
// changes and not on each signal.
void LivePlayerScreen::zeigen()
{
    const L t = L::of(this);
    const LivePlayerScreenState &s = *m_state;
    m_wach->setOn(s.playing());
    m_band->setAktiv(s.playing());

    const bool leisten = s.overlayVisible();
    // Done before the bars are hidden, since Qt may pass the focus of a hidden widget to some
    // other one, and the keys would then miss onKey().
    if (!leisten && fokusIn(m_bars)) // the bars' time ran out while one of their controls had the focus
        m_video->setFocus(Qt::OtherFocusReason);
    m_obenBlende->setShown(leisten);
    m_untenBlende->setShown(leisten);
    // While the bars are away, presses must fall through to the touch surface, which fills the
    // whole picture then.
    m_bars->setAttribute(Qt::WA_TransparentForMouseEvents, !leisten);

    static_cast<Einzeiler *>(m_titel)->setVollText(s.titel());
    logoSetzen();
    const QStringList zeilen = s.buildEpgLines(t);
    auto *jetzt = static_cast<Einzeiler *>(m_epgJetzt);
    const bool mitEpg = !s.programme().isEmpty();
    // The font is changed before setVollText() below, because the text is cut using the font in
    // force. Without a programme the first line is smaller and paler.
    if (m_gezeigtMitEpg != mitEpg) {
        m_gezeigtMitEpg = mitEpg;
        if (mitEpg)
            schrift(jetzt, 15, true, Qt::white);
        else
            schrift(jetzt, 13, false, QColor(255, 255, 255, 179));
    }
    // value() gives an empty string for a missing index, so a list with one line or none needs no
    // check of its own.
    jetzt->setVollText(zeilen.value(0));
    static_cast<Einzeiler *>(m_epgDanach)->setVollText(zeilen.value(1));
    m_epgDanach->setVisible(zeilen.size() > 1);

    const bool archiv = s.archiveVariant().has_value();
    m_neustart->parentWidget()->setVisible(archiv);
    m_neustart->setToolTip(t.liveRestartProgramme());
    // The way back to live is offered just while a timeshift start is set, the restart above just
    // while an archive variant exists.
    m_live->parentWidget()->setVisible(s.timeshiftStart().has_value());
    m_live->setToolTip(t.liveBackToLive());
    if (m_gezeigtPausiert != s.paused()) {
        m_gezeigtPausiert = s.paused();
        if (s.paused())
            setSymbol(m_pause, MaterialSymbol::playArrow, Qt::white);
        else
            setSymbol(m_pause, MaterialSymbol::pause, Qt::white);
    }
    m_pause->setToolTip(s.paused() ? t.liveContinue() : t.livePause());
    const bool nimmtAuf = s.aufnahme().nimmtAuf();
    m_aufnahme->setToolTip(nimmtAuf ? t.liveStopRecording() : t.liveRecordEllipsis());
    if (m_gezeigtNimmtAuf != nimmtAuf) {
        m_gezeigtNimmtAuf = nimmtAuf;
        m_aufnahme->setStyleSheet(
            QStringLiteral("color: %1;").arg(nimmtAuf ? AppAccent::errorColor().name() : QStringLiteral("white")));
        setSymbol(m_aufnahme, MaterialSymbol::record, nimmtAuf ? AppAccent::errorColor() : QColor(Qt::white));
        m_aufnahme->setProperty("nimmtAuf", nimmtAuf);
    }
    if (nimmtAuf) {
        // recording() is dereferenced here, which relies on nimmtAuf() being true. Bytes are
        // divided by 1024 * 1024 and rounded: 157,286,400 bytes read "REC 150 MB".
        const double mb = double(s.aufnahme().recording()->progress().bytes) / 1'048'576.0;
        m_recText->setText(QStringLiteral("REC %1 MB").arg(std::llround(mb)));
    }
    m_recZeichen->setVisible(nimmtAuf);

    const int varianten = int(s.variants().size());
    // With a single variant there is nothing to choose, so the badge appears from two upwards.
    m_badge->parentWidget()->setVisible(varianten > 1);
    if (varianten > 1) {
        m_badge->setText(VariantSheet::zeichen(!s.automatikVarianten().isEmpty()) + u' ' +
                         rangLabel(QualityVariants::rank(s.channel().name())));
    }
    m_puffer->setVisible(s.ring());
    const std::optional<QString> &fehler = s.errorText();
    m_fehler->setVisible(fehler.has_value() || s.abgerissen());
    // The line of a dropped stream tells what goes on; only an error is written in the error colour.
    if (m_gezeigtFehler != fehler.has_value()) {
        // An empty optional differs from both true and false, so the first pass applies the style
        // in either case. The star below reads the stored bool, not whether one is present.
        m_gezeigtFehler = fehler.has_value();
        const QColor farbe = *m_gezeigtFehler ? AppAccent::errorColor() : QColor(Qt::white);
        schrift(m_fehler, 16, false, farbe);
        // On a dark plate: the line must read over a bright, frozen picture.
        m_fehler->setStyleSheet(
            QStringLiteral("QLabel { color: %1; background: rgba(0, 0, 0, 170); border-radius: 8px; "
                           "padding: 8px %2px; }")
                .arg(farbe.name())
                .arg(kZeilePolster));
    }
    // A source that made no address is no error of the player: it is told as the lists tell it, with a retry.
    const bool quelle = s.quelleFehlt();
    // The first matching case wins: missing source, then player error, then reconnecting. The
    // first branch dereferences `fehler` without a test, so quelleFehlt() must not be true without
    // an error text.
    m_fehler->setText(quelle           ? spielerFehlerText(t, *fehler)
                      : fehler         ? t.livePlayerError(fehlerAnzeige(PlayerTexte::aktuell(), *fehler))
                      : s.abgerissen() ? t.liveReconnecting()
                                       : QString());
    m_nochmal->setText(t.actionRetry());
    // Read before setVisible() below, so it is true just for the change from hidden to shown.
    // Later passes with the same error do not pull the focus back to the button.
    const bool nochmalNeu = quelle && m_nochmal->isHidden();
    // The focus leaves the button before it is hidden, so the arrow keys keep working on the
    // picture.
    if (!quelle && m_nochmal->hasFocus())
        m_video->setFocus(Qt::OtherFocusReason);
    m_nochmal->setVisible(quelle);
    // Nothing plays: there is nothing to pause.
    m_pause->parentWidget()->setVisible(!quelle);
    // Last, because the texts and visibilities set above decide the sizes and places.
    anordnen();
    if (nochmalNeu) {
        afterFrame(m_nochmal, [this] {
            // Asked again after the frame, as the state may have moved on by then; a viewer who is
            // using the bars keeps the focus there.
            if (m_nochmal->isVisible() && !barsHaveFocus())
                m_nochmal->setFocus(Qt::OtherFocusReason);
        });
    }
}

bool LivePlayerScreen::barsHaveFocus() const
{
    return fokusIn(m_bars);
}

// Returns whether the key was used. With the focus on the bars just Escape and Back are taken, and
// they lead to the picture; a second Escape from there leaves the page.
bool LivePlayerScreen::onKey(QKeyEvent *event)
{
    // A held key acts once. Otherwise holding Up would run through the channels, and a held Escape
    // could go from the bars straight off the page.
    if (event->isAutoRepeat())
        return false;
    const int taste = event->key();
    if (barsHaveFocus()) {
        if (taste != Qt::Key_Escape && taste != Qt::Key_Back)
            return false; // for the focused control and the bars' arrow traversal
        m_video->setFocus(Qt::OtherFocusReason);
        // Shows the bars again, so that leaving them with Escape does not make them vanish at the
        // same moment.
        m_state->showOverlay();
        return true;
    }
    switch (taste) {
    case Qt::Key_Up:
    case Qt::Key_PageUp:
    case Qt::Key_ChannelUp:
        m_state->zap(1);
        return true;
    case Qt::Key_Down:
    case Qt::Key_PageDown:
    case Qt::Key_ChannelDown:
        m_state->zap(-1);
        return true;
    case Qt::Key_Left:
        back();
        return true;
    case Qt::Key_Right:
        startDetached(openEpgGuide());
        return true;
    case Qt::Key_Select:
    case Qt::Key_Enter:
    case Qt::Key_Return:
    case Qt::Key_Space:
        m_state->showOverlay();
        // The bars have just been asked to appear, so the focus moves to the pause button a frame
        // later, and not at all if they are gone again by then.
        afterFrame(m_pause, [this] {
            if (m_state->overlayVisible())
                m_pause->setFocus(Qt::OtherFocusReason);
        });
        return true;
    case Qt::Key_Escape:
        back();
        return true;
    default:
        return false; // Go back included: it passes on
    }
}

// Handles presses that the layers above let through. Touch, pen and synthesized presses are
// declined, because those belong to the touch surface.
bool LivePlayerScreen::onPress(QMouseEvent *event)
{
    if (event->pointingDevice()->type() != QInputDevice::DeviceType::Mouse ||
        event->source() != Qt::MouseEventNotSynthesized)
        return false;
    const QPointF ort = event->position();
    // The upper left corner works as a back button for the left mouse button, but not while the
    // bars are hidden, where a click there merely shows them.
    const bool ecke = m_state->overlayVisible() && ort.x() < kEcke && ort.y() < kEcke;
    if (event->button() == Qt::BackButton || event->button() == Qt::RightButton ||
        (event->button() == Qt::LeftButton && ecke)) {
        back();
        return true;
    }
    return false;
}

// The flag makes leaving a one-time act, so a second key press cannot pop the page underneath. The
// depth check spares the last page, and the top check spares one that lies over this.
void LivePlayerScreen::back()
{
    if (m_verlassen)
        return;
    m_verlassen = true;
    Navigator &navigator = Navigator::instance();
    if (navigator.depth() > 1 && navigator.top() == this)
        navigator.pop();
}

// Opens the guide over the page and waits for it to close. zudecken() before and aufdecken() after
// form a pair around the wait; `self` tells whether the page lived through it.
QCoro::Task<> LivePlayerScreen::openEpgGuide()
{
    QPointer<LivePlayerScreen> self(this);
    const QList<LiveChannel> kanaele = m_state->channels();
    // The guide shows the playing channel's row first: a quality variant that the list does not hold stands there
    // under the entry it was chosen for.
    qint64 id = m_state->channel().streamId();
    // Example: the list holds 10, 20 and 30, the index is 1, and variant 25 is playing. As 25 is
    // not in the list, the guide gets 20. The bounds check covers an empty list or an index
    // outside it.
    if (std::none_of(kanaele.cbegin(), kanaele.cend(), [id](const LiveChannel &c) { return c.streamId() == id; }) &&
        m_state->index() >= 0 && m_state->index() < kanaele.size())
        id = kanaele.at(m_state->index()).streamId();
    // Shared between this coroutine and the callback kept by the guide, so it lives as long as
    // either needs it. If the guide closes without a choice it stays empty, and aufdecken() is
    // told so.
    auto gewaehlt = std::make_shared<std::optional<LiveChannel>>();
    EpgGuideUmgebung umgebung;
    // The guide gets a bare pointer here, so the state object has to exist for as long as the
    // guide uses the clock.
    umgebung.clock = &m_state->clock();
    umgebung.epg = m_state->guideEpg();
    umgebung.ansehen = [gewaehlt](const LiveChannel &kanal) {
        *gewaehlt = kanal;
        // Closing the guide is what ends the wait below; the choice has to be stored before that.
        Navigator::instance().pop();
    };
    m_state->zudecken();
    QCoro::Task<bool> geschlossen =
        Navigator::instance().pushUndWarten([kanaele, id, umgebung](QWidget *parent) -> QWidget * {
            return new EpgGuideScreen(kanaele, id, parent, umgebung);
        });
    co_await std::move(geschlossen);
    if (!self)
        co_return;
    QCoro::Task<> weiter = m_state->aufdecken(*gewaehlt);
    co_await std::move(weiter);
}

// The restart messages go through here with a duration of kSnackMs; those about recordings call
// the Messenger without one.
void LivePlayerScreen::snack(const QString &text)
{
    Messenger::instance().zeigen(text, kSnackMs);
}

QCoro::Task<> LivePlayerScreen::restartProgramme()
{
    const L t = L::of(this);
    // The page may be closed while the restart is under way. A QPointer turns null then, and the
    // message is dropped.
    QPointer<LivePlayerScreen> self(this);
    const LivePlayerScreenState::Neustart neustart = co_await m_state->restartProgramme();
    if (!self)
        co_return;
    switch (neustart.art) {
    case LivePlayerScreenState::Neustart::keinArchiv:
        snack(t.liveNoArchive());
        break;
    case LivePlayerScreenState::Neustart::keineSendung:
        snack(t.liveNoEpgForRestart());
        break;
    case LivePlayerScreenState::Neustart::gestartet:
        snack(t.liveRestartFrom(neustart.titel));
        break;
    }
}

// One button for both directions: the state at the moment of the press decides between stopping
// and starting. The bars are shown first so that the button stays in view.
QCoro::Task<> LivePlayerScreen::onRecordPressed()
{
    m_state->showOverlay();
    if (m_state->aufnahme().nimmtAuf())
        co_await aufnahmeBeenden();
    else
        co_await aufnahmeStarten();
}

QCoro::Task<> LivePlayerScreen::aufnahmeStarten()
{
    const L t = L::of(this);
    // Read before the sheet opens, so the choice refers to the programme that was offered there
    // even if the next one begins while the sheet is up.
    const std::optional<EpgEntry> laufend = m_state->laufenderEintrag();
    QPointer<LivePlayerScreen> self(this);
    auto *blatt = new AufnahmeBlatt(this, m_state->channel().name(), laufend);
    const std::optional<QString> wahl = co_await AntwortDialog::oeffneUndWarte(blatt);
    // An empty answer means the sheet was dismissed, and nothing is started.
    if (!self || !wahl)
        co_return;
    // The condition is "programme chosen and one is known": then no minutes are passed and
    // `laufend` stands for the length. Otherwise the answer is a number as text, so "60" becomes
    // 60.
    const std::optional<int> minuten =
        *wahl == AufnahmeBlatt::kSendung && laufend ? std::nullopt : std::optional(wahl->toInt());
    const LiveAufnahme::Start start = co_await m_state->aufnahme().starten(
        m_state->channel(), laufend, minuten, t.liveRecordingDefaultTitle(), t.liveRecordingNotStartedReason());
    if (!self)
        co_return;
    // Checked in this order because the end time in the last branch is meaningful just when
    // neither of the other two applies.
    if (start.nichtVerfuegbar)
        Messenger::instance().zeigen(t.liveRecordingNotAvailable());
    else if (start.fehler)
        Messenger::instance().zeigen(t.liveRecordingStartFailed(*start.fehler));
    else
        Messenger::instance().zeigen(t.liveRecordingRunsUntil(ProgrammZeilen::uhrzeit(start.ende)));
}

// beenden() gives a path when the recording was finished at once. Without a path it is still
// running, and a dialog asks what to do with it.
QCoro::Task<> LivePlayerScreen::aufnahmeBeenden()
{
    if (const std::optional<QString> pfad = m_state->aufnahme().beenden()) {
        Messenger::instance().zeigen(L::of(this).liveRecordingSaved(*pfad));
        co_return;
    }
    QPointer<LivePlayerScreen> self(this);
    auto *dialog = new KurzeAufnahmeDialog(this);
    const std::optional<QString> antwort = co_await AntwortDialog::oeffneUndWarte(dialog);
    if (!self || !antwort)
        co_return; // dismissed: the recording goes on
    // Passes true when the answer is kLoeschen; another answer passes false.
    m_state->aufnahme().kurzeBeenden(*antwort == KurzeAufnahmeDialog::kLoeschen);
}

void LivePlayerScreen::showVariantPicker()
{
    auto *sheet = new VariantSheet(*m_state, this);
    QPointer<LivePlayerScreenState> state(m_state);
    // The key is read now, while the sheet opens, and travels with the choice to waehleVonHand(),
    // so a later channel change does not alter it. The QPointer guards against the state object
    // being gone when the choice arrives.
    connect(sheet, &VariantSheet::gewaehlt, this, [state, key = sheet->schluessel()](const LiveChannel &variant) {
        if (state)
            startDetached(state->waehleVonHand(key, variant));
    });
}

} // namespace tolvek
