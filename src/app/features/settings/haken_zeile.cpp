/*
 * Paints one tick row as a list delegate, laying its own content over the hover and ring that the
 * base draws first. The space is shared out from both ends inward: the box at the leading edge,
 * the count at the trailing edge, and the name in what is left, so the count must be measured
 * before the name is elided. Positions are reckoned left to right and turned by one helper at the
 * moment of drawing. The style option is emptied of text, tick and selection so that the base does
 * not draw these a second time.
 */
#include "features/settings/haken_zeile.h"

#include "core/profiles/profile_manager.h"
#include "features/settings/kategorie_haken_modell.h"
#include "features/settings/zeilen_liste.h"
#include "features/shared/text_label.h"
#include "features/shared/visual_rect.h"

#include <QPainter>

namespace tolvek {

namespace {

// Works on its own copy, so the same text colour can be dimmed by different amounts within one
// paint.
QColor gedimmt(QColor farbe, qreal deckkraft)
{
    farbe.setAlphaF(float(deckkraft));
    return farbe;
}

} // namespace

HakenZeile::HakenZeile(Mass mass, QObject *parent) : FocusRingDelegate(parent), m_mass(mass) {}

QSize HakenZeile::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // The width ignores the text, since `paint` elides the name to whatever width the row really
    // gets.
    return {200, m_mass.hoehe};
}

void HakenZeile::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    FocusRingDelegate::paint(painter, option, index);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF r = option.rect;
    // Laid out from the leading edge and mirrored as a whole under a right-to-left layout.
    const auto visual = [&](const QRectF &logical) { return visualRect(option.direction, r, logical); };
    const QColor text = AppAccent::textColor();
    const qreal mitte = r.center().y();
    // A row without a check state yields 0 here and shows an empty box, and so does a partly
    // checked one.
    const bool an = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    paintHaken(*painter, visual(QRectF(r.left() + m_mass.rand, mitte - 10, 20, 20)), an,
               AppAccent::byName(ProfileManager::instance().effectiveAccent()).primary(), gedimmt(text, 0.7));
    // The right limit still free for the name. With a row from 0 to 400, a margin of 16 and a
    // count 30 wide, it starts at 384, the count takes 354 to 384, and the name must end at 338.
    qreal rechts = r.right() - m_mass.rand;
    const QVariant anzahl = index.data(KategorieHakenModell::kAnzahlRolle);
    // Without a count nothing is reserved, and the name may run up to the margin.
    if (anzahl.isValid()) {
        const QFont klein = textFont(m_mass.anzahl, option.font);
        const QString zahl = QString::number(anzahl.toInt());
        painter->setFont(klein);
        painter->setPen(gedimmt(text, 0.6));
        const qreal breite = QFontMetricsF(klein).horizontalAdvance(zahl);
        painter->drawText(visual(QRectF(rechts - breite, r.top(), breite, r.height())), Qt::AlignVCenter, zahl);
        rechts -= breite + 16;
    }
    const QFont name = textFont(m_mass.name, option.font);
    painter->setFont(name);
    painter->setPen(text);
    // In a very narrow row the limit can lie left of the name's start; the width then stays at 0
    // instead of turning negative.
    const QRectF feld(r.left() + m_mass.textAnfang, r.top(), std::max<qreal>(0, rechts - r.left() - m_mass.textAnfang),
                      r.height());
    drawValueText(*painter, visual(feld), Qt::AlignLeft | Qt::AlignVCenter,
                  QFontMetricsF(name).elidedText(index.data().toString(), Qt::ElideRight, feld.width()));
    painter->restore();
}

// The row's content is drawn above; the base only lays the hover and the ring.
void HakenZeile::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    // The base fills the option from the model, so the clearing has to follow it; the other way
    // round, text and tick would come back.
    FocusRingDelegate::initStyleOption(option, index);
    option->text.clear();
    option->features &= ~QStyleOptionViewItem::HasCheckIndicator;
    option->state &= ~QStyle::State_Selected;
}

} // namespace tolvek
