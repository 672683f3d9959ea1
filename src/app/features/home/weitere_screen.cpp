/*
 * Lists areas as cards on a scrollable page and reports the chosen one through a callback.
 * kartenBauen fills the column from m_bereiche, with one card per area in a focus ring, or with a
 * single message when the list is empty. Keys go to the focused card first; what it does not use
 * reaches the screen, which turns Up and Down into focus moves. Texts are set apart from the
 * structure, so a change of language or parent renews them without new cards.
 */
#include "features/home/weitere_screen.h"

#include "core/config/app_theme.h"
#include "features/home/rail_order.h"
#include "features/shared/focus_ring.h"
#include "features/shared/focus_traversal.h"
#include "features/shared/material_symbol.h"
#include "features/shared/text_label.h"
#include "features/shared/tv_content_area.h"
#include "l10n/app_localizations.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tolvek {

namespace {

constexpr int kWeitereSymbolGroesse = 34;
constexpr qreal kRingRadius = 14;

/// One area's card: its icon, its name in bold, its subtitle and a chevron. OK or a click selects the area.
class WeitereKarte final : public QFrame
{
public:
    // The callback takes no argument, as the caller has bound the area to it already. The number
    // is kept for retranslate, which looks up the name and the subtitle by it.
    WeitereKarte(int bereich, std::function<void()> waehlen, QWidget *parent)
        : QFrame(parent), m_waehlen(std::move(waehlen)), m_name(new TextLabel(this)), m_hinweis(new TextLabel(this)),
          m_bereich(bereich)
    {
        // The name carries the number and not the area's key, so the card for library is
        // "weitere-5".
        setObjectName(QStringLiteral("weitere-%1").arg(bereich));
        setProperty(ThemeRole::kProperty, QString::fromLatin1(ThemeRole::card));
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        auto *zeile = new QHBoxLayout(this);
        zeile->setContentsMargins(18, 14, 14, 14);
        zeile->setSpacing(16);
        auto *symbol = new TextLabel(this);
        symbol->setPixmap(
            materialPixmap(bereichsSymbol(bereich), kWeitereSymbolGroesse, AppAccent::textColor(), devicePixelRatioF()));
        zeile->addWidget(symbol, 0, Qt::AlignVCenter);
        auto *texte = new QVBoxLayout;
        texte->setSpacing(2);
        QFont fett = textFont(TextStyle::heading, font());
        fett.setBold(true);
        m_name->setFont(fett);
        m_hinweis->setFont(textFont(TextStyle::body, font()));
        m_hinweis->setWordWrap(true);
        QPalette blass = m_hinweis->palette();
        QColor farbe = AppAccent::textColor();
        farbe.setAlphaF(0.7f);
        blass.setColor(QPalette::WindowText, farbe);
        m_hinweis->setPalette(blass);
        texte->addWidget(m_name);
        texte->addWidget(m_hinweis);
        zeile->addLayout(texte, 1);
        auto *pfeil = new TextLabel(this);
        pfeil->setPixmap(materialPixmap(MaterialSymbol::chevronRight, 24, AppAccent::textColor(), devicePixelRatioF()));
        zeile->addWidget(pfeil, 0, Qt::AlignVCenter);
        retranslate();
    }

    // Leaves the card unchanged when no texts can be had. The screen calls it again for each card
    // from its own retranslate.
    void retranslate()
    {
        const std::optional<L> l = L::tryOf(this);
        if (!l)
            return;
        m_name->setText(bereichsName(*l, m_bereich));
        const std::optional<QString> hinweis = hinweisFuer(*l, m_bereich);
        m_hinweis->setText(hinweis.value_or(QString()));
        // An area without a subtitle hides the label, so that no empty line stays under the name.
        m_hinweis->setVisible(hinweis.has_value());
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        switch (event->key()) {
        case Qt::Key_Select:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            event->accept();
            // A held key is consumed but selects only once, on the first press.
            if (!event->isAutoRepeat())
                m_waehlen();
            return;
        default:
            // QFrame leaves such a key unaccepted, so Up and Down travel on to
            // WeitereScreen::keyPressEvent.
            QFrame::keyPressEvent(event);
        }
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        QFrame::mouseReleaseEvent(event);
        // Letting go outside the card cancels the selection. The callback comes last, after the
        // base class is done with the event.
        if (rect().contains(event->position().toPoint()))
            m_waehlen();
    }

private:
    std::function<void()> m_waehlen;
    QLabel *m_name;
    QLabel *m_hinweis;
    int m_bereich;
};

} // namespace

// Gives nothing for start, settings and weitere, nor for a number that is no area; the card then
// shows its name alone.
std::optional<QString> hinweisFuer(const MessageTexts &texte, int bereich)
{
    switch (bereich) {
    case Bereich::live:
        return texte.optikTileLiveSub();
    case Bereich::vod:
        return texte.optikTileMoviesSub();
    case Bereich::series:
        return texte.optikTileSeriesSub();
    case Bereich::mediathek:
        return texte.moreMediathekHint();
    case Bereich::library:
        return texte.morePrivateHint();
    case Bereich::recordings:
        return texte.moreRecordingsHint();
    case Bereich::search:
        return texte.moreSearchHint();
    case Bereich::radio:
        return texte.moreRadioHint();
    case Bereich::sport:
        return texte.moreSportHint();
    default:
        return std::nullopt;
    }
}

// m_liste and m_titel start without a parent and get one from the scroll area and the title row.
// m_spalte is built on m_liste, so m_liste has to be declared before it in the class, since
// members are initialised in that order.
WeitereScreen::WeitereScreen(QList<int> bereiche, Waehlen waehlen, QWidget *parent)
    : QWidget(parent), m_bereiche(std::move(bereiche)), m_waehlen(std::move(waehlen)), m_titel(new QLabel),
      m_liste(new QWidget), m_spalte(new QVBoxLayout(m_liste))
{
    setObjectName(QStringLiteral("WeitereScreen"));
    auto *spalte = new QVBoxLayout(this);
    spalte->setContentsMargins(0, 0, 0, 0);
    spalte->setSpacing(0);
    auto *titelLeiste = new QFrame(this);
    titelLeiste->setProperty(ThemeRole::kProperty, QString::fromLatin1(ThemeRole::titleBar));
    auto *titelZeile = new QHBoxLayout(titelLeiste);
    titelZeile->setContentsMargins(20, 12, 20, 12);
    m_titel->setObjectName(QStringLiteral("weitere-titel"));
    m_titel->setFont(textFont(TextStyle::title, font()));
    titelZeile->addWidget(m_titel);
    spalte->addWidget(titelLeiste);

    auto *flaeche = new QScrollArea;
    flaeche->setFrameShape(QFrame::NoFrame);
    // Lets the list follow the width of the view, so that the subtitles wrap instead of running
    // out to the side.
    flaeche->setWidgetResizable(true);
    flaeche->setWidget(m_liste);
    // Has to come after setWidget, which switches the automatic background on.
    m_liste->setAutoFillBackground(false);
    m_spalte->setContentsMargins(20, 16, 20, 16);
    m_spalte->setSpacing(10);
    spalte->addWidget(new TvContentArea(QStringLiteral("weitere"), flaeche, this), 1);
    // Comes before retranslate, which walks the cards that exist at that moment.
    kartenBauen();
    retranslate();
}

void WeitereScreen::setBereiche(const QList<int> &bereiche)
{
    // An unchanged list keeps its cards, and with them the focus that may rest on one.
    if (bereiche == m_bereiche)
        return;
    m_bereiche = bereiche;
    kartenBauen();
}

void WeitereScreen::kartenBauen()
{
    // Empties the column completely, including the stretch, whose item has no widget; deleting
    // null does nothing there. The widget has to be fetched before its item is deleted.
    while (QLayoutItem *item = m_spalte->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (m_bereiche.isEmpty()) {
        auto *leer = new TextLabel(m_liste);
        leer->setObjectName(QStringLiteral("weitere-leer"));
        leer->setFont(textFont(TextStyle::body, font()));
        leer->setWordWrap(true);
        if (const std::optional<L> l = L::tryOf(this))
            leer->setText(l->bereicheUntenLeer());
        m_spalte->addWidget(leer);
    }
    for (const int bereich : std::as_const(m_bereiche)) {
        // The area is captured by value, because the loop variable is gone by the time the card is
        // chosen. m_waehlen is looked up through `this` at that time.
        auto *karte = new WeitereKarte(
            bereich, [this, bereich] { m_waehlen(bereich, true); }, nullptr);
        m_spalte->addWidget(new FocusRing(karte, m_liste, kRingRadius));
    }
    // Takes the spare height, so a few cards stay together at the top.
    m_spalte->addStretch(1);
}

void WeitereScreen::retranslate()
{
    const std::optional<L> l = L::tryOf(this);
    if (!l)
        return;
    m_titel->setText(l->navMore());
    // The label exists only while the list of areas is empty.
    if (auto *leer = m_liste->findChild<QLabel *>(QStringLiteral("weitere-leer")))
        leer->setText(l->bereicheUntenLeer());
    // WeitereKarte declares no Q_OBJECT, so findChildren cannot search for it by type. The search
    // for QFrame also finds other frames, labels among them, and the dynamic_cast sorts those out.
    for (QFrame *karte : m_liste->findChildren<QFrame *>())
        if (auto *k = dynamic_cast<WeitereKarte *>(karte))
            k->retranslate();
}

void WeitereScreen::keyPressEvent(QKeyEvent *event)
{
    // Up and down walk the cards; at either end the key goes on.
    const int taste = event->key();
    // When no neighbour takes the focus, the call gives false and the event is ignored below, so
    // the parent widget receives the key.
    if ((taste == Qt::Key_Up || taste == Qt::Key_Down) &&
        moveFocusDirectional(nullptr, taste == Qt::Key_Up ? FocusDirection::up : FocusDirection::down)) {
        event->accept();
        return;
    }
    event->ignore();
}

void WeitereScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The screen may be built before it has a parent. Once it gets one, the texts are tried again.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::ParentChange)
        retranslate();
}

} // namespace tolvek
