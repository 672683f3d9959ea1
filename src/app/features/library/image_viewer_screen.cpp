/*
 * Builds the photo page from a pager that fills it and two bars laid over it, and wires them to
 * ImageViewerState, which holds the index, the interval and whether the bars show. Buttons, chips,
 * keys and pager gestures only call the state. Its signals lead back: geaendert makes auffrischen
 * redraw the bars from the state, and blaettern turns the pager. Without photos the page has just
 * a label and the pager stays null, which the refresh, layout and key code check before they go
 * on.
 */
#include "features/library/image_viewer_screen.h"

#include "core/config/app_theme.h"
#include "core/utils/scheduler.h"
#include "features/library/bild_pager.h"
#include "features/library/image_viewer_state.h"
#include "features/library/library_symbole.h"
#include "features/shared/after_frame.h"
#include "features/shared/auswahl_chip.h"
#include "features/shared/focus_ring.h"
#include "features/shared/leisten_blende.h"
#include "features/shared/seiten_tasten.h"
#include "features/shared/symbol_icon.h"
#include "features/shared/text_label.h"
#include "l10n/app_localizations.h"
#include "root/navigator.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace tolvek {

namespace {

constexpr int kSymbolGroesse = 32;

QString intervallText(const L &l, int sekunden)
{
    return sekunden == 0 ? l.liboff() : QStringLiteral("%1 s").arg(sekunden);
}

// The gradient is darkest at the screen's edge (alpha 190) and clear towards the photo. The
// background rule names the object, so the labels and buttons inside don't repeat the gradient.
QWidget *leiste(const QString &name, bool oben, QWidget *parent)
{
    auto *w = new QWidget(parent);
    w->setObjectName(name);
    w->setAttribute(Qt::WA_StyledBackground);
    w->setStyleSheet(QStringLiteral("#%1 { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %2,"
                                    " stop:1 %3); } QLabel { color: white; }")
                         .arg(name, oben ? QStringLiteral("rgba(0, 0, 0, 190)") : QStringLiteral("rgba(0, 0, 0, 0)"),
                              oben ? QStringLiteral("rgba(0, 0, 0, 0)") : QStringLiteral("rgba(0, 0, 0, 190)")));
    return w;
}

} // namespace

// m_bilder is declared before m_state and so is filled first; the count must come from the member,
// as `images` has been moved from by then.
ImageViewerScreen::ImageViewerScreen(QList<LibImage> images, int startIndex, bool slideshow, QWidget *parent,
                                     Scheduler *scheduler)
    : QWidget(parent), m_bilder(std::move(images)),
      m_state(new ImageViewerState(int(m_bilder.size()), startIndex, slideshow,
                                   scheduler ? *scheduler : Scheduler::system(), this))
{
    setObjectName(QStringLiteral("image-viewer"));
    setFocusPolicy(Qt::StrongFocus);
    // A QWidget subclass paints its style sheet background only with this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#image-viewer { background: black; }"));
    const L l = L::of(this);
    if (m_bilder.isEmpty()) {
        auto *leer = new QLabel(l.libnoImagesFound(), this);
        leer->setObjectName(QStringLiteral("image-viewer-leer"));
        leer->setAlignment(Qt::AlignCenter);
        leer->setStyleSheet(QStringLiteral("color: white;"));
        leer->setFont(textFont(TextStyle::title, leer->font()));
        auto *lage = new QVBoxLayout(this);
        lage->addWidget(leer);
        return;
    }
    // The pager comes before the bars, so they are created above it as later siblings.
    m_pager = new BildPager(m_bilder, m_state->index(), this);
    m_oben = obenBauen();
    m_unten = untenBauen();
    m_obenBlende = new LeistenBlende(m_oben);
    m_untenBlende = new LeistenBlende(m_unten);

    connect(m_state, &ImageViewerState::geaendert, this, &ImageViewerScreen::auffrischen);
    connect(m_state, &ImageViewerState::blaettern, m_pager, &BildPager::blaettern);
    connect(m_state, &ImageViewerState::ausgeblendet, this, &ImageViewerScreen::fokusZurueck);
    connect(m_pager, &BildPager::bewegt, m_state, &ImageViewerState::zeigen);
    connect(m_pager, &BildPager::getippt, m_state, &ImageViewerState::zeigen);
    // A positive direction means the next photo; the state ignores a swipe past either end.
    connect(m_pager, &BildPager::gewischt, m_state, [state = m_state](int richtung) {
        if (richtung > 0)
            state->naechste();
        else
            state->vorige();
    });
    // Whatever the state signalled in its constructor came before these connections, so the bars
    // are filled once by hand.
    auffrischen();
}

ImageViewerScreen::~ImageViewerScreen() = default;

// A bar button the remote can focus. The page filters its events, so a key pressed on it also
// keeps the bars from hiding.
QToolButton *ImageViewerScreen::knopf(const QString &name, QWidget *parent)
{
    auto *k = new QToolButton(parent);
    k->setObjectName(name);
    k->setAutoRaise(true);
    k->setFocusPolicy(Qt::StrongFocus);
    k->setIconSize(QSize(kSymbolGroesse, kSymbolGroesse));
    k->installEventFilter(this);
    return k;
}

QWidget *ImageViewerScreen::obenBauen()
{
    const L l = L::of(this);
    QWidget *oben = leiste(QStringLiteral("image-viewer-oben"), true, this);
    auto *zeile = new QHBoxLayout(oben);
    zeile->setContentsMargins(12, 8, 20, 28);
    zeile->setSpacing(12);
    QToolButton *zurueck = knopf(QStringLiteral("image-viewer-zurueck"), oben);
    setSymbol(zurueck, MaterialSymbol::arrowBack, Qt::white);
    zurueck->setToolTip(l.actionBack());
    connect(zurueck, &QToolButton::clicked, this, [this] {
        // Pops only while this page is on top; a click that arrives when another page is there
        // must not close that one.
        if (Navigator::instance().top() == this)
            Navigator::instance().pop();
    });
    zeile->addWidget(new FocusRing(zurueck, oben));
    m_name = new QLabel(oben);
    m_name->setObjectName(QStringLiteral("image-viewer-name"));
    // A file name may contain characters that look like markup; they are shown as they are.
    m_name->setTextFormat(Qt::PlainText);
    m_name->setFont(textFont(TextStyle::title, m_name->font()));
    // With the Ignored policy a long name doesn't set the bar's width; the stretch gives the label
    // what the button and the counter leave over.
    m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    zeile->addWidget(m_name, 1);
    m_zaehler = new QLabel(oben);
    m_zaehler->setObjectName(QStringLiteral("image-viewer-zaehler"));
    m_zaehler->setFont(textFont(TextStyle::title, m_zaehler->font()));
    zeile->addWidget(m_zaehler);
    return oben;
}

QWidget *ImageViewerScreen::untenBauen()
{
    const L l = L::of(this);
    QWidget *unten = leiste(QStringLiteral("image-viewer-unten"), false, this);
    auto *spalte = new QVBoxLayout(unten);
    spalte->setContentsMargins(16, 28, 16, 12);
    spalte->setSpacing(6);
    auto *knoepfe = new QHBoxLayout;
    knoepfe->setSpacing(24);
    knoepfe->addStretch(1);
    m_vorige = knopf(QStringLiteral("image-viewer-voriges"), unten);
    setSymbol(m_vorige, kSymbolVorigesBild, Qt::white);
    m_vorige->setToolTip(l.libprevImage());
    connect(m_vorige, &QToolButton::clicked, m_state, &ImageViewerState::vorige);
    // Gets no symbol or tooltip here, since both depend on the interval; auffrischen sets them.
    m_slideshow = knopf(QStringLiteral("image-viewer-slideshow"), unten);
    connect(m_slideshow, &QToolButton::clicked, m_state, &ImageViewerState::slideshowUmschalten);
    m_naechste = knopf(QStringLiteral("image-viewer-naechstes"), unten);
    setSymbol(m_naechste, kSymbolNaechstesBild, Qt::white);
    m_naechste->setToolTip(l.libnextImage());
    connect(m_naechste, &QToolButton::clicked, m_state, &ImageViewerState::naechste);
    for (QToolButton *k : {m_vorige, m_slideshow, m_naechste})
        knoepfe->addWidget(new FocusRing(k, unten));
    knoepfe->addStretch(1);
    spalte->addLayout(knoepfe);

    auto *wahl = new QHBoxLayout;
    wahl->setSpacing(8);
    wahl->addStretch(1);
    auto *beschriftung = new QLabel(l.libintervalLabel(), unten);
    beschriftung->setObjectName(QStringLiteral("image-viewer-intervall"));
    wahl->addWidget(beschriftung);
    // The chips are appended in the order of kIntervalle, and auffrischen matches them to it by
    // position, so both loops have to keep the same order.
    for (int sekunden : ImageViewerState::kIntervalle) {
        auto *chip = new AuswahlChip(intervallText(l, sekunden),
                                     QStringLiteral("image-viewer-intervall-%1").arg(sekunden), unten);
        chip->installEventFilter(this);
        connect(chip, &AuswahlChip::clicked, m_state, [state = m_state, sekunden] { state->setIntervall(sekunden); });
        m_chips.append(chip);
        wahl->addWidget(new FocusRing(chip, unten));
    }
    wahl->addStretch(1);
    spalte->addLayout(wahl);
    return unten;
}

// Takes the focus on the first show only, after a frame; a later show leaves the focus where it
// was.
void ImageViewerScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_gezeigt)
        return;
    m_gezeigt = true;
    afterFrame(this, [this] { setFocus(Qt::OtherFocusReason); });
}

// Redraws both bars from the state alone, so it can run after any change and in any order. It does
// nothing while no texts can be had for this widget or there is no pager.
void ImageViewerScreen::auffrischen()
{
    const std::optional<L> texte = L::tryOf(this);
    if (!texte || !m_pager)
        return;
    const L &l = *texte;
    const int index = m_state->index();
    m_name->setText(m_bilder.at(index).name);
    // The index counts from 0 and the display from 1: index 2 of 12 photos reads "3 / 12".
    m_zaehler->setText(QStringLiteral("%1 / %2").arg(index + 1).arg(m_bilder.size()));
    m_vorige->setEnabled(m_state->hatVorige());
    m_naechste->setEnabled(m_state->hatNaechste());
    const bool laeuft = m_state->intervall() > 0;
    setSymbol(m_slideshow, laeuft ? MaterialSymbol::pause : MaterialSymbol::playArrow, Qt::white);
    m_slideshow->setToolTip(laeuft ? l.libslideshowPause() : l.libslideshowStart5s());
    // Compares the seconds, so the chip for 0 is the chosen one while the slideshow is off.
    for (int i = 0; i < m_chips.size(); ++i)
        m_chips.at(i)->setGewaehlt(ImageViewerState::kIntervalle[size_t(i)] == m_state->intervall());
    m_obenBlende->setShown(m_state->steuerungSichtbar());
    m_untenBlende->setShown(m_state->steuerungSichtbar());
}

// A button in a hidden bar would go on taking the arrow keys, so the page takes the focus back and
// they turn photos again. While the page isn't visible the hide timer must not move the focus.
void ImageViewerScreen::fokusZurueck()
{
    if (isVisible() && !hasFocus())
        setFocus(Qt::OtherFocusReason);
}

// Returns whether the key belongs to the viewer, not whether it changed something: Right on the
// last photo still counts as handled and goes no further.
bool ImageViewerScreen::betrachterTaste(const QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Right:
    case Qt::Key_MediaNext:
        m_state->naechste();
        return true;
    case Qt::Key_Left:
    case Qt::Key_MediaPrevious:
        m_state->vorige();
        return true;
    case Qt::Key_Down:
        m_state->intervallSchritt(+1);
        return true;
    case Qt::Key_Up:
        m_state->intervallSchritt(-1);
        return true;
    case Qt::Key_Select:
    case Qt::Key_Enter:
    case Qt::Key_Return:
    case Qt::Key_Space:
    case Qt::Key_MediaTogglePlayPause:
        m_state->slideshowUmschalten();
        return true;
    default:
        return false;
    }
}

void ImageViewerScreen::keyPressEvent(QKeyEvent *event)
{
    if (m_pager) {
        // Any key that reaches the page shows the bars, even one it then passes on.
        m_state->zeigen();
        // While a control of the bars holds the focus, the key is its own; the
        // arrows move between the controls.
        if (hasFocus() && betrachterTaste(event)) {
            event->accept();
            return;
        }
    }
    // Gets the keys the viewer doesn't use, those a focused bar control let through, and every key
    // of the empty page. What it declines is ignored, so that the parent widget gets its turn.
    if (!seitenTaste(this, event))
        event->ignore();
}

// Watches the bar controls, whose key presses may never reach keyPressEvent. It only restarts the
// hide timer and doesn't consume the key, so the control still acts on it.
bool ImageViewerScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress)
        m_state->zeigen();
    return QWidget::eventFilter(watched, event);
}

void ImageViewerScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    anordnen();
}

// Places the parts by hand because the bars overlap the pager, which a box layout wouldn't allow.
// Each bar is as tall as its size hint: in a page 1080 high, a lower bar of 130 starts at 950.
// Raising them last keeps both above the photo.
void ImageViewerScreen::anordnen()
{
    if (!m_pager)
        return;
    m_pager->setGeometry(rect());
    const int obenHoehe = m_oben->sizeHint().height();
    m_oben->setGeometry(0, 0, width(), obenHoehe);
    const int untenHoehe = m_unten->sizeHint().height();
    m_unten->setGeometry(0, height() - untenHoehe, width(), untenHoehe);
    m_oben->raise();
    m_unten->raise();
}

} // namespace tolvek
