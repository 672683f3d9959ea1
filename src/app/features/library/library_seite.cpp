/*
 * Supplies the parts that library pages share: a faded text colour, a centred scrolling column and
 * a row for a test result. A page takes the column from seitenSpalte(), puts its group into its
 * own layout and fills the inner column. The result row starts hidden, and zeigen() then sets its
 * visibility, symbol and text together.
 */
#include "features/library/library_seite.h"

#include "core/config/app_theme.h"
#include "core/utils/mask.h"
#include "features/library/library_symbole.h"
#include "features/shared/focus_wrap.h"
#include "features/shared/text_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tolvek {

namespace {

constexpr int kErgebnisSymbol = 20;

} // namespace

QColor gedaempft(qreal deckkraft)
{
    QColor farbe = AppAccent::textColor();
    farbe.setAlphaF(float(deckkraft));
    return farbe;
}

SeitenSpalte seitenSpalte(QWidget *seite)
{
    SeitenSpalte out;
    auto *flaeche = new QScrollArea(seite);
    flaeche->setFrameShape(QFrame::NoFrame);
    flaeche->setWidgetResizable(true);
    flaeche->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *inhalt = new QWidget(flaeche);
    auto *mitte = new QHBoxLayout(inhalt);
    mitte->setContentsMargins(16, 16, 16, 16);
    out.saeule = new QWidget(inhalt);
    out.saeule->setMaximumWidth(SeitenSpalte::kBreiteMax);
    out.spalte = new QVBoxLayout(out.saeule);
    out.spalte->setContentsMargins(0, 0, 0, 0);
    out.spalte->setSpacing(12);
    // Added without an alignment, so the column stretches with the page and is centred once it
    // reaches its maximum. With content 1000 wide the margins leave 968; the column takes 760 and
    // 104 stay free on each side.
    mitte->addWidget(out.saeule);
    flaeche->setWidget(inhalt);
    auto *gruppe = new FocusWrap(flaeche, seite);
    gruppe->setScrollArea(flaeche);
    out.gruppe = gruppe;
    return out;
}

ErgebnisZeile::ErgebnisZeile(const QString &name, QColor fehlerFarbe, bool textFarbig, QWidget *parent)
    : QWidget(parent), m_fehlerFarbe(std::move(fehlerFarbe)), m_textFarbig(textFarbig)
{
    setObjectName(name);
    auto *reihe = new QHBoxLayout(this);
    reihe->setContentsMargins(0, 0, 0, 0);
    reihe->setSpacing(8);
    m_symbol = new QLabel(this);
    m_symbol->setObjectName(name + QStringLiteral("-symbol"));
    reihe->addWidget(m_symbol, 0, Qt::AlignTop);
    m_text = textLabel({}, name + QStringLiteral("-text"), TextStyle::body, this);
    reihe->addWidget(m_text, 1);
    // Hidden explicitly, so that showing the parent does not bring up an empty row before the
    // first result.
    hide();
}

void ErgebnisZeile::zeigen(const std::optional<QString> &text, bool ok)
{
    // Only a missing text hides the row; an empty string still counts as a result. When hidden,
    // the row keeps its old symbol and text.
    setVisible(text.has_value());
    if (!text)
        return;
    const QColor farbe = ok ? kGruen : m_fehlerFarbe;
    const MaterialSymbol symbol = ok ? kSymbolTickCircle : MaterialSymbol::errorOutline;
    m_symbol->setPixmap(materialPixmap(symbol, kErgebnisSymbol, farbe, devicePixelRatioF()));
    m_symbol->setProperty("symbol", int(symbol));
    // Server texts may quote an address with its sign-in.
    m_text->setText(maskiereZugangsdaten(*text, false));
    if (m_textFarbig) {
        QPalette palette = m_text->palette();
        palette.setColor(QPalette::WindowText, farbe);
        m_text->setPalette(palette);
    }
}

} // namespace tolvek
