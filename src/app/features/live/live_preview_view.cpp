/*
 * Shows what a LivePreviewPane holds: a 16:9 picture box with labels and buttons above a scrolling
 * programme column. The pane's geaendert leads to zeigen, which rebuilds the display from the
 * pane's state, so the widgets keep hardly any state of their own. Keys reach the view through an
 * event filter on a focus node that the caller owns; from there focus passes down to the retry or
 * stop button and back up. Video widgets are matched to the pane's current player and leave with
 * it on a hand-over. Opening and stopping go out through the callbacks in the inputs.
 */
#include "features/live/live_preview_view.h"

#include "core/config/app_settings.h"
#include "core/config/app_theme.h"
#include "core/profiles/profile_manager.h"
#include "core/utils/ok_tasten.h"
#include "features/live/programm_zeilen.h"
#include "features/shared/focus_traversal.h"
#include "features/shared/fokus_knopf.h"
#include "features/shared/lade_ring.h"
#include "features/shared/load_error.h"
#include "features/shared/material_symbol.h"
#include "features/shared/plakat_bild.h"
#include "features/shared/scroll_into_view.h"
#include "features/shared/symbol_icon.h"
#include "features/shared/text_label.h"
#include "features/shared/zeilen_kuerzen.h"
#include "l10n/app_localizations.h"
#include "player/player_controller.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tolvek {

namespace {

constexpr int kVorschauBeschreibungZeilen = 14;
constexpr int kVorschauBalkenHoehe = 5;
constexpr int kVorschauZeitSpalte = 56;
constexpr int kVorschauLogoDecode = 256;
constexpr int kVorschauSymbol = 48;
constexpr int kVorschauWarteRing = 28;
constexpr qreal kVorschauWarteStrich = 2;
constexpr int kVorschauRand = 8;
constexpr int kVorschauKnopf = 40;
constexpr int kVorschauKnopfSymbol = 24;
constexpr qreal kVorschauKnopfRand = 3;
constexpr qreal kVorschauMarkeBreite = 3;
constexpr qreal kVorschauMarkeRadius = 10;
// The mark keeps this far from the pane's edges, which on a television are the edges of the picture: a border on
// the very edge is what a set's overscan cuts first.
constexpr int kVorschauMarkeAbstand = 4;

QLabel *vorschauZeile(QWidget *parent, const char *name)
{
    auto *label = new TextLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

// The theme's outline colour: the text colour, subdued.
QColor vorschauUmriss()
{
    QColor farbe = AppAccent::textColor();
    farbe.setAlphaF(0.6f);
    return farbe;
}

void vorschauGedaempft(QLabel *label)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, vorschauUmriss());
    label->setPalette(p);
}

// Asked anew at each call, so a button that paints with it follows a changed profile accent at its
// next repaint.
AppAccent vorschauAkzent()
{
    return AppAccent::byName(ProfileManager::instance().effectiveAccent());
}

// The keys of a button on the picture: arrow-up leaves it for the pane, the other arrows belong to the screen's
// focus handling. False for any other key, which is the button's.
bool vorschauKnopfPfeil(QKeyEvent *event, const std::function<void()> &nachOben)
{
    // Accepted, so the key ends here and does not also move the focus in the screen.
    if (event->key() == Qt::Key_Up) {
        nachOben();
        event->accept();
        return true;
    }
    // Ignoring the event lets Qt pass it on to the parent widgets, while returning true keeps the
    // button's base class from using the arrow to move the focus itself.
    if (directionOfKey(event->key())) {
        event->ignore();
        return true;
    }
    return false;
}

} // namespace

/// A short white label on a rounded face of its colour at 85 % opacity; taps go through to the picture.
class LivePreviewPille final : public QLabel
{
public:
    LivePreviewPille(const QString &name, QColor farbe, QWidget *parent) : QLabel(parent), m_farbe(farbe)
    {
        setObjectName(name);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        QFont schrift = textFont(TextStyle::body, font());
        schrift.setWeight(QFont::DemiBold);
        setFont(schrift);
    }

    void setzen(const QString &text)
    {
        setText(text);
        // The label lies in no layout, so it must take its new size itself; anordnen then uses
        // that width to align it with the right edge.
        resize(sizeHint());
    }

    QSize sizeHint() const override
    {
        // Adds 8 pixels left and right and 3 above and below the text: a text 40 wide and 15 high
        // gives a label of 56 by 21.
        const QFontMetrics fm(font());
        return {fm.horizontalAdvance(text()) + 16, fm.height() + 6};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The opacity is set on a copy and used for the face only; the text is painted after it in
        // full white.
        QColor farbe = m_farbe;
        farbe.setAlphaF(0.85f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(farbe);
        painter.drawRoundedRect(QRectF(rect()), 10, 10);
        painter.setPen(Qt::white);
        painter.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    QColor m_farbe;
};

/// The round stop button on the picture; arrow-up leaves it for the pane.
class LivePreviewStopKnopf final : public QAbstractButton
{
public:
    LivePreviewStopKnopf(std::function<void()> nachOben, QWidget *parent)
        : QAbstractButton(parent), m_nachOben(std::move(nachOben))
    {
        setObjectName(QStringLiteral("live-vorschau-stop"));
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        resize(kVorschauKnopf, kVorschauKnopf);
    }

    QSize sizeHint() const override { return {kVorschauKnopf, kVorschauKnopf}; }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (!vorschauKnopfPfeil(event, m_nachOben))
            QAbstractButton::keyPressEvent(event);
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF kreis = QRectF(rect());
        QColor symbolFarbe = Qt::white;
        if (hasFocus()) {
            const AppAccent akzent = vorschauAkzent();
            // The theme has no container colour, so the border takes the primary colour.
            painter.setBrush(akzent.primary());
            painter.setPen(QPen(akzent.primary(), kVorschauKnopfRand));
            // The pen is centred on the outline, so half its width would fall outside the widget
            // and be cut. With a 3-pixel pen the ellipse moves in by 1.5, and its outer edge meets
            // the 40-pixel face exactly.
            const qreal halb = kVorschauKnopfRand / 2;
            painter.drawEllipse(kreis.adjusted(halb, halb, -halb, -halb));
            symbolFarbe = akzent.onPrimary();
        } else {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0, 0, 0, qRound(0.54 * 255)));
            painter.drawEllipse(kreis);
        }
        // The stop symbol: a square of half the symbol's size in its middle.
        const qreal seite = kVorschauKnopfSymbol / 2.0;
        painter.setPen(Qt::NoPen);
        painter.setBrush(symbolFarbe);
        painter.drawRect(QRectF(kreis.center().x() - seite / 2, kreis.center().y() - seite / 2, seite, seite));
    }

private:
    std::function<void()> m_nachOben;
};

/// The retry under the message of a source that made no address; it keys as the stop button does.
class LivePreviewNochmalKnopf final : public QPushButton
{
public:
    LivePreviewNochmalKnopf(std::function<void()> nachOben, QWidget *parent)
        : QPushButton(parent), m_nachOben(std::move(nachOben))
    {
        setObjectName(QStringLiteral("vorschau-nochmal"));
        setFocusPolicy(Qt::StrongFocus);
        fuelle(this);
        // The symbol takes its colour once, when the button is made, unlike the stop button, which
        // asks for the accent while painting.
        setSymbol(this, MaterialSymbol::refresh, vorschauAkzent().onPrimary());
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (!vorschauKnopfPfeil(event, m_nachOben))
            QPushButton::keyPressEvent(event);
    }

private:
    std::function<void()> m_nachOben;
};

/// The black 16:9 box of the picture; a tap anywhere on it opens the player.
class LivePreviewSchirm final : public QWidget
{
public:
    explicit LivePreviewSchirm(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("live-vorschau-schirm"));
    }

    std::function<void()> onTap;

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), Qt::black); }
    // Accepting the left press makes Qt send the matching release here as well; a press of another
    // button is passed on to the parent.
    void mousePressEvent(QMouseEvent *event) override { event->setAccepted(event->button() == Qt::LeftButton); }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The release arrives even when the pointer has left the box, so the position is checked:
        // dragging out before letting go cancels the tap.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap)
            onTap();
    }
};

/// The pane's focus mark: a white border round the pane while its node has the focus, drawn in front of the
/// picture without taking its taps.
class LivePreviewView::Markierung final : public QWidget
{
public:
    explicit Markierung(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("live-vorschau-marke"));
        // The mark covers the pane, so without this it would catch the clicks meant for picture
        // and buttons.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The border moves in by half its width, and its radius shrinks by the same 1.5 to 8.5, so
        // that the outer edge keeps the radius of 10.
        const qreal halb = kVorschauMarkeBreite / 2;
        painter.setPen(QPen(Qt::white, kVorschauMarkeBreite));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(halb, halb, -halb, -halb), kVorschauMarkeRadius - halb,
                                kVorschauMarkeRadius - halb);
    }
};

LivePreviewView::LivePreviewView(QWidget *knoten, QWidget *parent, LivePreviewUmgebung umgebung)
    : QWidget(parent), m_knoten(knoten)
{
    // The focus belongs to the node; a view that could take it as well would receive keys that the
    // event filter does not see.
    setFocusPolicy(Qt::NoFocus);

    m_hinweisOhneKanal = vorschauZeile(this, "vorschau-waehlen");
    m_hinweisOhneKanal->setAlignment(Qt::AlignCenter);
    m_hinweisOhneKanal->setWordWrap(true);
    vorschauGedaempft(m_hinweisOhneKanal);

    // The node lies under everything, the size of the pane: it only holds the focus and takes the keys.
    m_knoten->setParent(this);
    // The node has the size of the pane, so clicks must pass through it to reach the widgets.
    m_knoten->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_knoten->installEventFilter(this);

    m_schirm = new LivePreviewSchirm(this);
    m_schirm->onTap = [this] {
        if (m_inputs.onOpen)
            m_inputs.onOpen();
    };
    // Holds one page per kind of picture, without a layout around it; anordnen gives it the size
    // of the box, and bildZeigen picks the page.
    m_bild = new QStackedWidget(m_schirm);
    m_bild->setObjectName(QStringLiteral("vorschau-bild"));
    // Empty for now: videoAbgleichen puts the video widget here once the pane has a player.
    m_videoSeite = new QWidget(m_bild);
    m_videoSeite->setObjectName(QStringLiteral("vorschau-video"));
    auto *videoLage = new QVBoxLayout(m_videoSeite);
    videoLage->setContentsMargins(0, 0, 0, 0);
    m_nichtMoeglich = vorschauZeile(m_bild, "vorschau-nicht-moeglich");
    m_nichtMoeglich->setAlignment(Qt::AlignCenter);
    m_nichtMoeglich->setWordWrap(true);
    m_nichtMoeglich->setFont(textFont(TextStyle::caption, font()));
    vorschauGedaempft(m_nichtMoeglich);
    m_warten = new QWidget(m_bild);
    m_warten->setObjectName(QStringLiteral("vorschau-warten"));
    auto *warteLage = new QVBoxLayout(m_warten);
    auto *ring = new LadeRing(m_warten, kVorschauWarteStrich);
    ring->setFixedSize(kVorschauWarteRing, kVorschauWarteRing);
    warteLage->addWidget(ring, 0, Qt::AlignCenter);
    m_logo = new QWidget(m_bild);
    m_logo->setObjectName(QStringLiteral("vorschau-logo"));
    auto *logoLage = new QVBoxLayout(m_logo);
    logoLage->setContentsMargins(kVorschauRand, kVorschauRand, kVorschauRand, kVorschauRand);
    logoLage->setAlignment(Qt::AlignCenter);
    // The casts are needed because a braced list in a range-for must deduce a single element type,
    // and these pointers have different ones.
    for (QWidget *seite : {m_videoSeite, static_cast<QWidget *>(m_nichtMoeglich), m_warten, m_logo})
        m_bild->addWidget(seite);
    // A child of the box and not of the stack, so the ring can lie over the video page while that
    // stays visible.
    m_oeffnet = new LadeRing(m_schirm, kVorschauWarteStrich);
    m_oeffnet->setObjectName(QStringLiteral("vorschau-oeffnet"));
    m_oeffnet->setFixedSize(kVorschauWarteRing, kVorschauWarteRing);
    m_oeffnet->hide();
    m_live = new LivePreviewPille(QStringLiteral("vorschau-live"), AppAccent::errorColor(), m_schirm);
    m_live->setzen(QStringLiteral("Live"));
    m_vollbild = new LivePreviewPille(QStringLiteral("vorschau-vollbild"), Qt::black, m_schirm);
    m_stop = new LivePreviewStopKnopf(
        [this] {
            if (m_knoten)
                m_knoten->setFocus(Qt::OtherFocusReason);
        },
        m_schirm);
    connect(m_stop, &QAbstractButton::clicked, this, &LivePreviewView::stopGedrueckt);
    m_nochmal = new LivePreviewNochmalKnopf(
        [this] {
            if (m_knoten)
                m_knoten->setFocus(Qt::OtherFocusReason);
        },
        m_schirm);
    m_nochmal->hide();
    // The pane does not exist yet at this point. The lambda captures the view and reads m_pane
    // only at the click.
    connect(m_nochmal, &QAbstractButton::clicked, this, [this] { m_pane->nochmalVersuchen(); });

    m_spalte = new QScrollArea(this);
    m_spalte->setObjectName(QStringLiteral("vorschau-spalte"));
    m_spalte->setWidgetResizable(true);
    m_spalte->setFrameShape(QFrame::NoFrame);
    m_spalte->setFocusPolicy(Qt::NoFocus);
    m_spalte->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *inhalt = new QWidget(m_spalte);
    auto *lage = new QVBoxLayout(inhalt);
    lage->setContentsMargins(16, 12, 16, 12);
    m_name = vorschauZeile(inhalt, "vorschau-name");
    m_name->setFont(textFont(TextStyle::title, font()));
    QFont fett = m_name->font();
    fett.setBold(true);
    m_name->setFont(fett);
    m_hinweis = vorschauZeile(inhalt, "vorschau-hinweis");
    vorschauGedaempft(m_hinweis);
    m_titel = vorschauZeile(inhalt, "vorschau-titel");
    m_titel->setWordWrap(true);
    m_titel->setFont(textFont(TextStyle::heading, font()));
    m_balken = new QProgressBar(inhalt);
    m_balken->setObjectName(QStringLiteral("vorschau-balken"));
    // The bar counts in thousandths: spalteZeigen multiplies the elapsed fraction by 1000, so a
    // quarter of the broadcast gives 250.
    m_balken->setRange(0, 1000);
    m_balken->setTextVisible(false);
    m_balken->setFixedHeight(kVorschauBalkenHoehe);
    m_rest = vorschauZeile(inhalt, "vorschau-rest");
    vorschauGedaempft(m_rest);
    m_beschreibung = vorschauZeile(inhalt, "vorschau-beschreibung");
    m_danach = vorschauZeile(inhalt, "vorschau-danach");
    QFont fettKlein = m_danach->font();
    fettKlein.setBold(true);
    m_danach->setFont(fettKlein);
    auto *folge = new QGridLayout;
    folge->setColumnMinimumWidth(0, kVorschauZeitSpalte);
    folge->setColumnStretch(1, 1);
    // The rows are made once for the greatest number of following broadcasts; spalteZeigen hides
    // those it has no entry for.
    for (int i = 0; i < LivePreviewPane::kFolgende; ++i) {
        m_folgeZeiten.append(vorschauZeile(inhalt, "vorschau-folge-zeit"));
        m_folgeTitel.append(vorschauZeile(inhalt, "vorschau-folge-titel"));
        // Without this a long title would set the label's minimum width and push the column wider
        // than the view, where horizontal scrolling is off.
        m_folgeTitel.last()->setMinimumWidth(1);
        folge->addWidget(m_folgeZeiten.last(), i, 0, Qt::AlignTop);
        folge->addWidget(m_folgeTitel.last(), i, 1, Qt::AlignTop);
    }
    for (QWidget *w :
         {static_cast<QWidget *>(m_name), static_cast<QWidget *>(m_hinweis), static_cast<QWidget *>(m_titel),
          static_cast<QWidget *>(m_balken), static_cast<QWidget *>(m_rest), static_cast<QWidget *>(m_beschreibung),
          static_cast<QWidget *>(m_danach)})
        lage->addWidget(w);
    lage->addLayout(folge);
    lage->addStretch(1);
    m_spalte->setWidget(inhalt);

    m_markierung = new Markierung(this);
    m_markierung->hide();
    // The whole application's focus changes are watched, since the mark must also go when the
    // focus lands outside this view.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *jetzt) { fokusGewechselt(jetzt); });

    // Made last: the pane reports to the widgets above from its first moment.
    m_pane = new LivePreviewPane(std::move(umgebung), this);
    connect(m_pane, &LivePreviewPane::geaendert, this, &LivePreviewView::zeigen);
    // The pane was built before its signal was connected, so what it reported from its constructor
    // went unheard; the first display is made by hand.
    zeigen();
}

LivePreviewView::~LivePreviewView()
{
    // The pane's release comes first (generation, playback report, timers, the player handed to its stop);
    // the widgets, stop button and column among them, follow. The node belongs to the caller.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    delete m_pane;
    m_pane = nullptr;
    // Left as a child, the node would be deleted together with the view. It is hidden first
    // because a widget without a parent counts as a window of its own.
    if (m_knoten) {
        m_knoten->removeEventFilter(this);
        m_knoten->hide();
        m_knoten->setParent(nullptr);
    }
}

void LivePreviewView::setInputs(LivePreviewInputs inputs)
{
    const bool andereGroesse = inputs.videoFraction != m_inputs.videoFraction;
    // Stored before the pane gets its inputs: the pane answers at once with geaendert, and zeigen
    // then already lays out with the new fraction.
    m_inputs = std::move(inputs);
    m_pane->setInputs(m_inputs.channel, m_inputs.playChannel, m_inputs.play);
    if (andereGroesse)
        anordnen();
    zeigen();
}

QWidget *LivePreviewView::schirm() const
{
    return m_schirm;
}

QWidget *LivePreviewView::bildSeite() const
{
    return m_bild->currentWidget();
}

bool LivePreviewView::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true keeps the key from the node; false lets it continue on its usual way to the
    // screen.
    if (watched == m_knoten && event->type() == QEvent::KeyPress)
        return taste(static_cast<QKeyEvent *>(event));
    return QWidget::eventFilter(watched, event);
}

void LivePreviewView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The texts are set in zeigen, so a change of language only needs that to run again.
    if (event->type() == QEvent::LanguageChange)
        zeigen();
}

void LivePreviewView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The geometry comes first because spalteZeigen cuts titles and description to the width of
    // the column's viewport.
    anordnen();
    spalteZeigen();
}

void LivePreviewView::anordnen()
{
    const QRect ganz = rect();
    m_hinweisOhneKanal->setGeometry(ganz.adjusted(16, 16, -16, -16));
    if (m_knoten)
        m_knoten->setGeometry(ganz);
    m_markierung->setGeometry(
        ganz.adjusted(kVorschauMarkeAbstand, kVorschauMarkeAbstand, -kVorschauMarkeAbstand, -kVorschauMarkeAbstand));

    // The picture takes the full width unless its height would exceed the given fraction. In a
    // pane of 400 by 300 with fraction 0.5 the limit is 266.7, so the box is 266 by 150, starts at
    // x 67 and leaves 150 for the column. In one of 400 by 900 the limit is 800, and the box gets
    // the full 400 by 225.
    const double hoechstens = height() * m_inputs.videoFraction * 16.0 / 9.0;
    const int breite = int(std::floor(std::min<double>(width(), hoechstens)));
    const int hoehe = int(std::round(breite * 9.0 / 16.0));
    m_schirm->setGeometry((width() - breite) / 2, 0, breite, hoehe);
    // Clamped to zero, so a pane lower than the picture does not give the column a negative
    // height.
    m_spalte->setGeometry(0, hoehe, width(), std::max(0, height() - hoehe));

    m_bild->setGeometry(m_schirm->rect());
    m_oeffnet->move((breite - m_oeffnet->width()) / 2, (hoehe - m_oeffnet->height()) / 2);
    m_live->move(kVorschauRand, kVorschauRand);
    m_vollbild->move(breite - kVorschauRand - m_vollbild->width(), hoehe - kVorschauRand - m_vollbild->height());
    m_stop->move(kVorschauRand, hoehe - kVorschauRand - m_stop->height());
    // Asked at each layout, as the translated text may have changed the button's width. The same
    // height decides how much room the message leaves free.
    const QSize nochmal = m_nochmal->sizeHint();
    m_nochmal->setGeometry((breite - nochmal.width()) / 2, hoehe - kVorschauRand - nochmal.height(), nochmal.width(),
                           nochmal.height());
    // The message stands in the room above the retry.
    if (m_nochmal->isVisibleTo(m_schirm))
        m_nichtMoeglich->setContentsMargins(kVorschauRand, kVorschauRand, kVorschauRand,
                                            nochmal.height() + 2 * kVorschauRand);
    else
        m_nichtMoeglich->setContentsMargins(0, 0, 0, 0);
}

void LivePreviewView::zeigen()
{
    // Without localisation the texts are left empty and the rest of the state is still shown; a
    // later call fills them in.
    const std::optional<L> l = L::tryOf(this);
    const bool mitKanal = m_pane->channel().has_value();
    m_hinweisOhneKanal->setText(l ? l->livePickChannelHint() : QString());
    m_hinweisOhneKanal->setVisible(!mitKanal);
    m_schirm->setVisible(mitKanal);
    m_spalte->setVisible(mitKanal);
    if (m_knoten)
        m_knoten->setFocusPolicy(mitKanal ? Qt::StrongFocus : Qt::NoFocus);

    // Comes before the page is chosen, so that the video page already holds the widget of the
    // current player when it is shown.
    videoAbgleichen();
    bildZeigen();
    spalteZeigen();

    const bool spielt = m_pane->spieltGewaehlten();
    m_oeffnet->setVisible(m_pane->ring());
    // With a pointer the label says what a click on the picture does; the remote's OK key it names only on a TV.
    const QString vollbild = !l                               ? QString()
                             : AppSettings::instance().tvMode ? QStringLiteral("OK = ") + l->vsFullscreen()
                                                              : l->vsFullscreen();
    // Set before anordnen below, which places the label by its new width.
    m_vollbild->setzen(vollbild);
    m_stop->setToolTip(l ? l->libstop() : QString());
    // The focus is moved while the button is still visible. Hiding a focused widget makes Qt hand
    // the focus to the next one in its chain, which could lie outside the pane.
    if (!spielt && m_stop->hasFocus() && m_knoten)
        m_knoten->setFocus(Qt::OtherFocusReason);
    m_vollbild->setVisible(spielt);
    m_stop->setVisible(spielt);
    // A retry is offered only when the message is on show and the source is the cause; after other
    // failures the box shows the text alone.
    const bool nochmal = m_pane->bild() == LivePreviewPane::Bild::NichtMoeglich && m_pane->quelleFehlt();
    m_nochmal->setText(l ? l->actionRetry() : QString());
    if (!nochmal && m_nochmal->hasFocus() && m_knoten)
        m_knoten->setFocus(Qt::OtherFocusReason);
    m_nochmal->setVisible(nochmal);
    // Must follow the visibility changes above: the message's bottom margin depends on whether the
    // retry is shown.
    anordnen();
    // The overlays are put in front of the picture stack again. The mark is raised within the
    // view, so it ends up over the whole box.
    m_oeffnet->raise();
    m_live->raise();
    m_vollbild->raise();
    m_stop->raise();
    m_nochmal->raise();
    m_markierung->raise();
    // Redeems an arrow-down from taste that came before the button was there, but only while the
    // node still has the focus, so nothing is taken from a widget chosen since.
    if (spielt && m_stopGewuenscht && m_knoten && m_knoten->hasFocus()) {
        m_stopGewuenscht = false;
        m_stop->setFocus(Qt::OtherFocusReason);
    }
}

std::optional<LiveUebergabe> LivePreviewView::uebergeben()
{
    // The view goes with its player: taken out before the pane lets go of the player, which would delete it.
    const QPointer<QWidget> bild = m_video && m_videoFuer == m_pane->player() ? m_video : nullptr;
    // Clearing both keeps videoAbgleichen off the widget: the pane's hand-over emits geaendert
    // while it has no player, and zeigen runs inside that call.
    if (bild) {
        m_video = nullptr;
        m_videoFuer = nullptr;
    }
    std::optional<LiveUebergabe> uebergabe = m_pane->uebergeben();
    if (!uebergabe) {
        // The pane kept its player, so widget and player are paired again as before; otherwise the
        // next zeigen would build a second view for the same player.
        if (bild) {
            m_video = bild;
            m_videoFuer = m_pane->player();
        }
        return uebergabe;
    }
    if (bild) {
        // Hidden but not yet taken out of the video page: until the receiver gives it a new
        // parent, it is still a child of this view.
        bild->hide();
        uebergabe->bild = bild;
    }
    return uebergabe;
}

// One video view per player: a new player (after a stop) gets a new view, a stop takes the old one away.
void LivePreviewView::videoAbgleichen()
{
    PlayerController *player = m_pane->player();
    // Channels share a player, so switching between them keeps the widget; only another player
    // leads to a new one.
    if (m_video && m_videoFuer == player)
        return;
    // The old widget goes first, so the page's layout does not hold two views. Without a player
    // the page then stays empty.
    delete m_video;
    m_videoFuer = player;
    if (!player)
        return;
    m_video = player->buildVideo(false);
    // A video widget with the focus would take the keys away from the node.
    m_video->setFocusPolicy(Qt::NoFocus);
    m_videoSeite->layout()->addWidget(m_video);
}

void LivePreviewView::bildZeigen()
{
    const std::optional<L> l = L::tryOf(this);
    switch (m_pane->bild()) {
    case LivePreviewPane::Bild::Video:
        m_bild->setCurrentWidget(m_videoSeite);
        break;
    // The error text may be dereferenced for the missing source, because quelleFehlt is true only
    // when there is one.
    case LivePreviewPane::Bild::NichtMoeglich:
        // A source that made no address is told as the lists tell it; any other failure only as not possible.
        m_nichtMoeglich->setText(!l                      ? QString()
                                 : m_pane->quelleFehlt() ? spielerFehlerText(*l, *m_pane->errorText())
                                                         : l->livePreviewNotPossible());
        m_bild->setCurrentWidget(m_nichtMoeglich);
        break;
    case LivePreviewPane::Bild::Warten:
        m_bild->setCurrentWidget(m_warten);
        break;
    case LivePreviewPane::Bild::Aus:
        // The level that switches previews off has no page of its own and borrows the label of the
        // failure, so the text is set anew in both cases.
        m_nichtMoeglich->setText(l ? l->livePreviewAusLeistung() : QString());
        m_bild->setCurrentWidget(m_nichtMoeglich);
        break;
    case LivePreviewPane::Bild::Logo:
        // Called only for this page, so a logo is not loaded while video, message or waiting ring
        // is shown.
        logoZeigen();
        m_bild->setCurrentWidget(m_logo);
        break;
    }
}

void LivePreviewView::logoZeigen()
{
    const std::optional<LiveChannel> &channel = m_pane->channel();
    std::optional<QString> adresse = channel ? channel->logo() : std::nullopt;
    // An empty address counts as none, so such a channel gets the symbol straight away, without an
    // attempt to load.
    if (adresse && adresse->isEmpty())
        adresse.reset();
    // Keeps the widget while the address stays the same, so a minute's rebuild does not load the
    // logo again. The widget is tested too: at first both addresses are absent and equal, yet
    // nothing has been made.
    if (m_logoBild && adresse == m_logoAdresse)
        return;
    delete m_logoBild;
    m_logoAdresse = adresse;
    // Used in two ways: directly for a channel without a logo, and handed to PlakatBild as what to
    // show when loading fails.
    const auto symbol = [](QWidget *parent) -> QWidget * {
        auto *label = vorschauZeile(parent, "vorschau-tv-symbol");
        label->setAlignment(Qt::AlignCenter);
        label->setPixmap(
            materialPixmap(MaterialSymbol::liveTv, kVorschauSymbol, vorschauUmriss(), label->devicePixelRatioF()));
        return label;
    };
    if (adresse) {
        auto *bild = new PlakatBild(*adresse, kVorschauLogoDecode,
                                    {.fit = Qt::KeepAspectRatio, .breite = {}, .hoehe = {}, .fehler = symbol}, m_logo);
        bild->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        m_logoBild = bild;
    } else {
        m_logoBild = symbol(m_logo);
    }
    m_logo->layout()->addWidget(m_logoBild);
}

void LivePreviewView::spalteZeigen()
{
    const std::optional<L> l = L::tryOf(this);
    const std::optional<LiveChannel> &channel = m_pane->channel();
    const std::optional<EpgEntry> jetzt = m_pane->laufend();
    const QList<EpgEntry> danach = m_pane->folgende();

    m_name->setText(channel ? channel->name() : QString());
    // Hint and current broadcast exclude each other. Without a broadcast the hint tells a request
    // still running from a programme that has nothing for now.
    m_hinweis->setVisible(!jetzt);
    if (!jetzt)
        m_hinweis->setText(!l ? QString() : m_pane->programmLaedt() ? l->liveProgrammeLoading() : l->liveNoProgramme());

    m_titel->setVisible(jetzt.has_value());
    m_balken->setVisible(jetzt.has_value());
    m_rest->setVisible(jetzt.has_value());
    // The full text is kept apart from the label, because the label holds a version cut to the
    // present width and a wider pane must be able to show more.
    m_beschreibungText = jetzt && jetzt->description ? *jetzt->description : QString();
    m_beschreibung->setVisible(!m_beschreibungText.isEmpty());
    if (jetzt) {
        m_titel->setText(jetzt->title);
        m_balken->setValue(int(ProgrammZeilen::fortschritt(*jetzt, m_pane->clock()) * 1000));
        m_rest->setText(l ? ProgrammZeilen::restZeile(*l, *jetzt, m_pane->clock()) : QString());
    }
    beschreibungKuerzen();

    m_danach->setVisible(!danach.isEmpty());
    m_danach->setText(l ? l->liveDanach() : QString());
    for (int i = 0; i < LivePreviewPane::kFolgende; ++i) {
        const bool da = i < danach.size();
        m_folgeZeiten[i]->setVisible(da);
        m_folgeTitel[i]->setVisible(da);
        if (!da)
            continue;
        m_folgeZeiten[i]->setText(ProgrammZeilen::uhrzeit(danach[i].start()));
        // The time column and 40 pixels for margins and gap come off: a viewport of 400 leaves 304
        // for the title. At least 1 remains, so a very narrow pane gives no negative width.
        const int breite = std::max(1, m_spalte->viewport()->width() - kVorschauZeitSpalte - 40);
        m_folgeTitel[i]->setText(m_folgeTitel[i]->fontMetrics().elidedText(danach[i].title, Qt::ElideRight, breite));
    }
}

void LivePreviewView::beschreibungKuerzen()
{
    if (m_beschreibungText.isEmpty())
        return;
    // Has no time column to subtract, so a viewport of 400 leaves 360; the text is then cut to at
    // most 14 lines of that width.
    const int breite = std::max(1, m_spalte->viewport()->width() - 40);
    m_beschreibung->setText(
        hoechstensZeilen(m_beschreibungText, m_beschreibung->font(), breite, kVorschauBeschreibungZeilen));
}

bool LivePreviewView::taste(QKeyEvent *event)
{
    // Keys count only while the node itself has the focus and a channel is chosen; otherwise they
    // stay with the screen.
    if (!m_knoten || !m_knoten->hasFocus() || !m_pane->channel())
        return false;
    const int key = event->key();
    if (istAktivierTaste(key)) {
        if (m_inputs.onOpen)
            m_inputs.onOpen();
        return true;
    }
    // Left and right are not consumed, so the screen can move the focus sideways out of the pane.
    if (key != Qt::Key_Up && key != Qt::Key_Down)
        return false;
    QScrollBar *bar = m_spalte->verticalScrollBar();
    const bool angehaengt = m_spalte->isVisible();
    // Down leaves the column once it is scrolled to its end, with one pixel of tolerance. A column
    // that fits has value and maximum 0 and meets this at once, so the first press goes to a
    // button.
    if (key == Qt::Key_Down && (!angehaengt || bar->value() >= bar->maximum() - 1)) {
        // The retry comes before the stop button: when the source failed, it is the useful target.
        if (m_nochmal->isVisible()) {
            m_nochmal->setFocus(Qt::OtherFocusReason);
            return true;
        }
        // A button not shown yet takes the focus once it appears.
        if (m_stop->isVisible())
            m_stop->setFocus(Qt::OtherFocusReason);
        else
            m_stopGewuenscht = true;
        return true;
    }
    // With nothing to scroll, arrow-up is left to the screen, which can move the focus above the
    // pane.
    if (!angehaengt || bar->maximum() <= 0)
        return false;
    const int schritt = key == Qt::Key_Down ? kScrollSchritt : -kScrollSchritt;
    // Clamped to the bar's range, so the last step ends exactly at the top or the bottom.
    moveScrollBar(bar, std::clamp(bar->value() + schritt, 0, bar->maximum()), kScrollMs, QEasingCurve::OutCubic);
    return true;
}

void LivePreviewView::stopGedrueckt()
{
    // The button goes away with the preview: the focus stays on the pane.
    if (m_knoten)
        m_knoten->setFocus(Qt::OtherFocusReason);
    // Called last, since the callback may change the inputs and with them hide the button whose
    // click is being handled.
    if (m_inputs.onStop)
        m_inputs.onStop();
}

void LivePreviewView::fokusGewechselt(QWidget *jetzt)
{
    // Qt reports a null widget when the application loses the focus; that counts as elsewhere, so
    // the mark disappears then too.
    const bool aufKnoten = m_knoten && jetzt == m_knoten;
    // A waiting request for the stop button lapses once the focus went elsewhere.
    if (!aufKnoten)
        m_stopGewuenscht = false;
    m_markierung->setVisible(aufKnoten);
    if (aufKnoten)
        m_markierung->raise();
}

} // namespace tolvek
