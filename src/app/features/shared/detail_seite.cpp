/*
 * Supplies the common building blocks of a detail page and the methods that later fill them with
 * data. A derived page calls the building methods, places the returned widgets in its own layout
 * and then passes values to the showing methods. These use the stored widget pointers without a
 * check, and the pointers are null until built, so each part must be built before it is shown. Key
 * handling and the remembered focus work independently of which parts a page has built.
 */
#include "features/shared/detail_seite.h"

#include "core/config/app_theme.h"
#include "features/shared/after_frame.h"
#include "features/shared/bewertung_text.h"
#include "features/shared/detail_bausteine.h"
#include "features/shared/focus_ring.h"
#include "features/shared/focus_traversal.h"
#include "features/shared/fsk_badge.h"
#include "features/shared/material_symbol.h"
#include "features/shared/symbol_icon.h"
#include "features/shared/text_label.h"
#include "features/shared/trailer_screen.h"
#include "l10n/app_localizations.h"
#include "root/navigator.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

namespace tolvek {

DetailSeite::DetailSeite(QString praefix, QWidget *parent) : QWidget(parent), m_praefix(std::move(praefix)) {}

QString DetailSeite::name(const char *teil) const
{
    // Prefix "vod" and part "titel" give "vod-titel", so the same part has a different object name
    // on each kind of page.
    return m_praefix + QLatin1Char('-') + QLatin1String(teil);
}

void DetailSeite::schliessen()
{
    // pop() takes no page as argument, so without this check a call while another page lies on top
    // would not be aimed at this one.
    if (Navigator::instance().top() == this)
        Navigator::instance().pop();
}

QWidget *DetailSeite::leisteBauen(const QString &titel, std::function<void()> merkenUmschalten)
{
    m_leiste = new QWidget(this);
    m_leiste->setObjectName(name("leiste"));
    m_leistenReihe = new QHBoxLayout(m_leiste);
    m_leistenReihe->setContentsMargins(8, 4, 8, 4);
    m_leistenReihe->setSpacing(4);
    auto *zurueck = leistenKnopf(name("zurueck"), m_leiste);
    setSymbol(zurueck, MaterialSymbol::arrowBack);
    connect(zurueck, &QToolButton::clicked, this, &DetailSeite::schliessen);
    m_leistenReihe->addWidget(new FocusRing(zurueck, m_leiste));
    auto *titelZeile = textZeile(name("titel"), TextStyle::title, m_leiste);
    titelZeile->setText(titel);
    // The stretch gives the title all spare width, which pushes the watch-list button and whatever
    // a page appends after it to the right end.
    m_leistenReihe->addWidget(titelZeile, 1);
    // This name carries no prefix, unlike the others: the button is called "merken" on every page.
    // It has no symbol or tooltip until merkenZeigen() sets them.
    m_merken = leistenKnopf(QStringLiteral("merken"), m_leiste);
    connect(m_merken, &QToolButton::clicked, this, std::move(merkenUmschalten));
    m_leistenReihe->addWidget(new FocusRing(m_merken, m_leiste));
    return m_leiste;
}

void DetailSeite::merkenZeigen(bool gemerkt)
{
    const L l = L::of(this);
    setSymbol(m_merken, gemerkt ? MaterialSymbol::bookmark : MaterialSymbol::bookmarkBorder);
    m_merken->setToolTip(gemerkt ? l.gemNichtMehrMerken() : l.gemMerken());
}

QScrollArea *DetailSeite::flaecheBauen(QWidget **inhalt)
{
    auto *flaeche = new QScrollArea(this);
    flaeche->setObjectName(name("flaeche"));
    flaeche->setWidgetResizable(true);
    flaeche->setFrameShape(QFrame::NoFrame);
    flaeche->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The area itself takes no focus, so the focus moves between the widgets inside it without
    // stopping at the frame.
    flaeche->setFocusPolicy(Qt::NoFocus);
    *inhalt = new QWidget(flaeche);
    (*inhalt)->setObjectName(name("inhalt"));
    // The content is only a child of the area so far; it scrolls once the caller passes it to
    // setWidget().
    return flaeche;
}

TextLabel *DetailSeite::fehlerZeileBauen(QWidget *parent)
{
    m_fehler = textZeile(name("fehler"), TextStyle::body, parent);
    QPalette rot = m_fehler->palette();
    rot.setColor(QPalette::WindowText, AppAccent::errorColor());
    m_fehler->setPalette(rot);
    m_fehler->setWordWrap(true);
    return m_fehler;
}

void DetailSeite::fehlerZeigen(const QString &fehler)
{
    m_fehler->setText(fehler);
    m_fehler->setVisible(!fehler.isEmpty());
}

QWidget *DetailSeite::faktenBauen(const QString &datumName, QWidget *parent)
{
    auto *fakten = new QWidget(parent);
    fakten->setObjectName(name("fakten"));
    auto *faktReihe = new QHBoxLayout(fakten);
    faktReihe->setContentsMargins(0, 0, 0, 0);
    faktReihe->setSpacing(16);
    // The name is joined by hand because datumName is a QString and name() takes a C string.
    m_datum = textZeile(m_praefix + QLatin1Char('-') + datumName, TextStyle::body, fakten);
    faktReihe->addWidget(m_datum);
    m_laufzeit = faktZeile(name("laufzeit"), MaterialSymbol::schedule, AppAccent::textColor(), &m_laufzeitText, fakten);
    faktReihe->addWidget(m_laufzeit);
    m_fskPlatz = new QWidget(fakten);
    m_fskPlatz->setObjectName(name("fsk-platz"));
    // The layout stays empty until fskUndWertungZeigen() puts a badge into it.
    new QHBoxLayout(m_fskPlatz);
    m_fskPlatz->layout()->setContentsMargins(0, 0, 0, 0);
    faktReihe->addWidget(m_fskPlatz);
    m_bewertung =
        faktZeile(name("bewertung"), MaterialSymbol::star, QColor(0xFF, 0xC1, 0x07), &m_bewertungText, fakten);
    faktReihe->addWidget(m_bewertung);
    faktReihe->addStretch(1);
    return fakten;
}

void DetailSeite::datumZeigen(const QString &text)
{
    m_datum->setText(text);
}

void DetailSeite::laufzeitZeigen(bool sichtbar, const QString &text)
{
    m_laufzeit->setVisible(sichtbar);
    m_laufzeitText->setText(text);
}

void DetailSeite::fskUndWertungZeigen(std::optional<int> alter, double wertung)
{
    // Removes the badge of an earlier call first, otherwise repeated calls would line up badges
    // side by side. Deleting also takes it out of the layout; with no badge yet, deleting null
    // does nothing.
    delete m_fskPlatz->findChild<FskBadge *>();
    if (alter) {
        auto *badge = new FskBadge(alter, 24, m_fskPlatz);
        badge->setObjectName(name("fsk"));
        m_fskPlatz->layout()->addWidget(badge);
    }
    // Hiding the empty place also drops its 16 pixels of spacing from the row.
    m_fskPlatz->setVisible(alter.has_value());
    m_bewertung->setVisible(wertung > 0);
    m_bewertungText->setText(bewertungText(wertung));
}

TextLabel *DetailSeite::beschreibungBauen(QWidget *parent)
{
    m_beschreibung = textZeile(name("beschreibung"), TextStyle::body, parent);
    m_beschreibung->setWordWrap(true);
    return m_beschreibung;
}

QProgressBar *DetailSeite::ladeBalkenBauen(QWidget *parent)
{
    m_laedt = new QProgressBar(parent);
    m_laedt->setObjectName(name("laedt"));
    // A range of 0 to 0 turns the bar into a busy indicator without a percentage.
    m_laedt->setRange(0, 0);
    m_laedt->setTextVisible(false);
    m_laedt->setFixedHeight(3);
    return m_laedt;
}

void DetailSeite::beschreibungZeigen(const QString &beschreibung, bool detailsFertig)
{
    // The substitute text for an empty description is set even while loading, but the label stays
    // hidden until detailsFertig, so it is not seen too early.
    m_beschreibung->setText(beschreibung.isEmpty() ? L::of(this).vsNoDescription() : beschreibung);
    m_beschreibung->setVisible(detailsFertig);
    m_laedt->setVisible(!detailsFertig);
}

QWidget *DetailSeite::trailerKnopfBauen(QWidget *parent, std::function<void()> oeffnen)
{
    auto *trailer = new QPushButton(L::of(this).vsWatchTrailer(), parent);
    trailer->setObjectName(name("trailer"));
    trailer->setFocusPolicy(Qt::StrongFocus);
    setSymbol(trailer, MaterialSymbol::movie);
    connect(trailer, &QPushButton::clicked, this, std::move(oeffnen));
    return new FocusRing(trailer, parent);
}

// Both parameters are taken by value so that the coroutine keeps its own copies while it is
// suspended.
QCoro::Task<> DetailSeite::trailerOeffnen(QString titel, std::optional<QString> key)
{
    if (!key)
        co_return;
    QCoro::Task<> seite = TrailerScreen::open(this, titel, *key);
    co_await std::move(seite);
}

void DetailSeite::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        schliessen();
        // Accepted even if schliessen() did nothing, so the key does not travel on to the parent
        // widget.
        event->accept();
        return;
    }
    // When there is nothing to move to, the key falls through to the base class.
    if (event->key() == Qt::Key_Right && moveFocusDirectional(nullptr, FocusDirection::right)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void DetailSeite::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    QWidget *fokus = QApplication::focusWidget();
    // Focus outside this page resets the memory to null, so an older position is not restored
    // later.
    m_letzterFokus = isAncestorOf(fokus) ? fokus : nullptr;
}

void DetailSeite::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Back from a page opened here (a person's films, the trailer): the focus returns to where it left.
    if (m_letzterFokus)
        afterFrame(this, [this] {
            // Checked again inside the callback: the QPointer becomes null if the widget is
            // destroyed before it runs.
            if (m_letzterFokus)
                m_letzterFokus->setFocus(Qt::OtherFocusReason);
        });
}

} // namespace tolvek
