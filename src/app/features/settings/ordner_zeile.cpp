/*
 * Paints one row of the folder list in three layers: the filled background of the nehmen row, then
 * the base delegate's hover and focus ring, then symbol and text on top. The kind read from the
 * model through kArtRolle picks colours, symbol and font. Positions are computed left to right and
 * go through one mirroring helper, and initStyleOption() empties what the base would otherwise
 * draw as content, so the text does not appear twice.
 */
#include "features/settings/ordner_zeile.h"

#include "core/profiles/profile_manager.h"
#include "features/settings/ordner_modell.h"
#include "features/settings/settings_symbole.h"
#include "features/shared/material_symbol.h"
#include "features/shared/text_label.h"
#include "features/shared/visual_rect.h"

#include <QPainter>

namespace tolvek {

namespace {

constexpr qreal kRand = 16;
constexpr qreal kSymbol = 24;
// 16 + 24 + 16 = 56: margin, symbol and a gap before the text.
constexpr qreal kTextAnfang = kRand + kSymbol + 16;

} // namespace

OrdnerZeile::OrdnerZeile(QObject *parent) : FocusRingDelegate(parent) {}

QSize OrdnerZeile::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return {200, kHoehe};
}

void OrdnerZeile::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto art = OrdnerModell::Art(index.data(OrdnerModell::kArtRolle).toInt());
    // Two pixels off the top and bottom leave 48 of a 52 high row, so a filled row keeps a gap to
    // its neighbours.
    const QRectF r = QRectF(option.rect).adjusted(0, 2, 0, -2);
    const AppAccent akzent = AppAccent::byName(ProfileManager::instance().effectiveAccent());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The fill has to come before the base call, or it would cover the hover and the ring.
    if (art == OrdnerModell::Art::nehmen) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(akzent.primary());
        painter->drawRoundedRect(r, FocusRing::kDefaultRadius, FocusRing::kDefaultRadius);
    }
    // The base gets the painter back in its original state, without the brush and pen set for the
    // fill.
    painter->restore();
    FocusRingDelegate::paint(painter, option, index);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Laid out from the leading edge and mirrored as a whole under a right-to-left layout.
    const auto visual = [&](const QRectF &logical) { return visualRect(option.direction, r, logical); };
    const QString text = index.data().toString();
    QColor farbe = AppAccent::textColor();
    if (art == OrdnerModell::Art::leer) {
        farbe.setAlphaF(0.7f);
        painter->setFont(textFont(TextStyle::body, option.font));
        painter->setPen(farbe);
        painter->drawText(r.adjusted(kRand, 0, -kRand, 0), Qt::AlignCenter | Qt::TextWordWrap, text);
        painter->restore();
        return;
    }
    // The leer row has returned by now, so with OrdnerModell the dimmed rows are files that cannot
    // be chosen.
    if (art == OrdnerModell::Art::nehmen)
        farbe = akzent.onPrimary();
    else if (!(index.flags() & Qt::ItemIsEnabled))
        farbe.setAlphaF(0.45f);
    const qreal mitte = r.center().y();
    const MaterialSymbol symbol = art == OrdnerModell::Art::nehmen   ? MaterialSymbol::check
                                  : art == OrdnerModell::Art::eltern ? MaterialSymbol::arrowUpward
                                  : art == OrdnerModell::Art::datei  ? kSymbolDescription
                                                                     : kSymbolFolder;
    paintMaterialSymbol(*painter, visual(QRectF(r.left() + kRand, mitte - kSymbol / 2, kSymbol, kSymbol)), symbol,
                        art == OrdnerModell::Art::ordner ? akzent.primary() : farbe);
    // The right end of the text, still in unmirrored coordinates; a folder gives up another 24 + 8
    // = 32 for its chevron.
    qreal rechts = r.right() - kRand;
    if (art == OrdnerModell::Art::ordner) {
        QColor pfeil = farbe;
        pfeil.setAlphaF(0.6f);
        paintMaterialSymbol(*painter, visual(QRectF(rechts - kSymbol, mitte - kSymbol / 2, kSymbol, kSymbol)),
                            MaterialSymbol::chevronRight, pfeil);
        rechts -= kSymbol + 8;
    }
    const QFont schrift =
        textFont(art == OrdnerModell::Art::nehmen ? TextStyle::heading : TextStyle::body, option.font);
    painter->setFont(schrift);
    painter->setPen(farbe);
    // In a row 200 wide starting at 0 a folder's text gets 200 - 16 - 32 - 56 = 96 and a file's
    // 128. A row too narrow for both ends yields 0 instead of a negative width.
    const QRectF feld(r.left() + kTextAnfang, r.top(), std::max<qreal>(0, rechts - r.left() - kTextAnfang), r.height());
    // A folder's name is the disk's own and keeps its direction; the fixed rows run in the interface's.
    const QString zeile = QFontMetricsF(schrift).elidedText(text, Qt::ElideMiddle, feld.width());
    if (art == OrdnerModell::Art::ordner || art == OrdnerModell::Art::datei)
        drawValueText(*painter, visual(feld), Qt::AlignLeft | Qt::AlignVCenter, zeile);
    else
        painter->drawText(visual(feld), Qt::AlignLeading | Qt::AlignVCenter, zeile);
    painter->restore();
}

// The row's content is drawn above; the base only lays the hover and the ring.
void OrdnerZeile::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    // The base goes first because it fills the text and icon from the model; clearing them earlier
    // would have no effect.
    FocusRingDelegate::initStyleOption(option, index);
    option->text.clear();
    option->icon = {};
    option->state &= ~QStyle::State_Selected;
}

} // namespace tolvek
