/*
 * Draws the rows of the search result list and tells the view how tall they are. sizeHint and
 * paint both take a row's height from zeilenGroesse, so layout and picture agree. paint draws
 * headers, notes and the progress row itself and hands hits to trefferMalen. The row contents are
 * read from the model by row number through zeile(), not through data(). The model and the poster
 * source are held as references, so both must outlive the delegate.
 */
#include "features/search/search_result_delegate.h"

#include "core/config/app_theme.h"
#include "core/profiles/profile_manager.h"
#include "features/search/search_result_model.h"
#include "features/shared/focus_ring.h"
#include "features/shared/material_symbol.h"
#include "features/shared/plakat_bild.h"
#include "features/shared/zeilen_kuerzen.h"

#include <QPainter>
#include <QPainterPath>

namespace tolvek {

namespace {

constexpr int kZeilenRand = 16;
constexpr int kKartenRadius = 12;
constexpr int kBildRadius = 6;
constexpr int kSymbol = 22;

} // namespace

SearchResultDelegate::SearchResultDelegate(const SearchResultModel &model, PlakatAbruf &plakate, QObject *parent)
    : QStyledItemDelegate(parent), m_model(model), m_plakate(plakate)
{}

QSize SearchResultDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The list keeps some room after its last line.
    const int ende = index.row() == m_model.rowCount() - 1 ? kEndRaum : 0;
    // With a hit as the last row the view reserves 84 + 24 = 108 pixels.
    return zeilenGroesse(option, index) + QSize(0, ende);
}

QSize SearchResultDelegate::zeilenGroesse(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The height depends on the kind of row alone; the width is passed through from the view.
    // zeile() does no range check of its own, so the index must belong to the model's current
    // rows.
    switch (m_model.zeile(index.row()).art) {
    case SuchZeile::Art::kopf:
        return {option.rect.width(), 48};
    case SuchZeile::Art::treffer:
        return {option.rect.width(), kTrefferHoehe};
    case SuchZeile::Art::mehr:
    case SuchZeile::Art::fehler:
        return {option.rect.width(), 34};
    case SuchZeile::Art::laeuft:
        return {option.rect.width(), 48};
    }
    return {option.rect.width(), 34};
}

void SearchResultDelegate::paint(QPainter *painter, const QStyleOptionViewItem &zeilenOption,
                                 const QModelIndex &index) const
{
    QStyleOptionViewItem option(zeilenOption);
    // The view's rectangle for the last row includes the end room. Without cutting it back to the
    // row's own height, a last hit would get a card 24 pixels too tall, with its picture and text
    // 12 pixels too low.
    option.rect.setHeight(zeilenGroesse(option, index).height());
    const SuchZeile &z = m_model.zeile(index.row());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect r = option.rect.adjusted(kZeilenRand, 0, -kZeilenRand, 0);
    QFont schrift = option.font;
    switch (z.art) {
    case SuchZeile::Art::kopf: {
        // Icon and text share a base 8 pixels above the row's bottom. In a 48 pixel row starting
        // at 0, r.bottom() is 47, so the icon reaches from 17 to 39.
        const QRectF symbol(r.left(), r.bottom() - 8 - kSymbol, kSymbol, kSymbol);
        paintMaterialSymbol(*painter, symbol, suchBereichSymbol(z.bereich), AppAccent::textColor());
        painter->setFont(textFont(TextStyle::heading, schrift));
        painter->setPen(AppAccent::textColor());
        const QRect text = r.adjusted(kSymbol + 10, 0, 0, -8);
        // The text is measured with the painter's current font, so the heading font has to be set
        // before this call.
        painter->drawText(text, Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine,
                          painter->fontMetrics().elidedText(z.text, Qt::ElideRight, text.width()));
        break;
    }
    case SuchZeile::Art::treffer:
        // Passes the full row rectangle, not r, because trefferMalen takes off the side margin
        // itself.
        trefferMalen(*painter, option, index.row());
        break;
    case SuchZeile::Art::mehr:
    case SuchZeile::Art::fehler: {
        painter->setFont(textFont(TextStyle::body, schrift));
        painter->setPen(z.art == SuchZeile::Art::fehler ? AppAccent::errorColor() : AppAccent::textColor());
        painter->drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          painter->fontMetrics().elidedText(z.text, Qt::ElideRight, r.width()));
        break;
    }
    case SuchZeile::Art::laeuft: {
        // A small open ring stands for the progress.
        const QRectF ring(r.left() + 2, r.center().y() - 8, 16, 16);
        painter->setPen(QPen(AppAccent::byName(ProfileManager::instance().effectiveAccent()).primary(), 2.5));
        // Qt counts arc angles in sixteenths of a degree, and negative spans run clockwise. The
        // arc starts at twelve o'clock and ends at nine, which leaves the upper left quarter open.
        painter->drawArc(ring, 90 * 16, -270 * 16);
        painter->setFont(textFont(TextStyle::body, schrift));
        painter->setPen(AppAccent::textColor());
        const QRect text = r.adjusted(30, 0, 0, 0);
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          painter->fontMetrics().elidedText(z.text, Qt::ElideRight, text.width()));
        break;
    }
    }
    painter->restore();
}

void SearchResultDelegate::trefferMalen(QPainter &painter, const QStyleOptionViewItem &option, int row) const
{
    const SuchZeile &z = m_model.zeile(row);
    // The card is 84 - 2 × 4 = 76 pixels high, so the 64 pixel thumbnail keeps roughly 6 pixels
    // above and below.
    const QRect karte = option.rect.adjusted(kZeilenRand, 4, -kZeilenRand, -4);
    QPainterPath form;
    form.addRoundedRect(QRectF(karte), kKartenRadius, kKartenRadius);
    painter.fillPath(form, QColor(255, 255, 255, 16));

    const QRectF bild(karte.left() + 12, karte.center().y() - kBildHoehe / 2.0, kBildBreite, kBildHoehe);
    QPainterPath bildForm;
    bildForm.addRoundedRect(bild, kBildRadius, kBildRadius);
    // A row without a hit, or a hit without an image, gives an empty address and ends up with the
    // area's icon.
    const QString adresse = z.treffer ? z.treffer->image().value_or(QString()) : QString();
    bool gezeigt = false;
    if (!adresse.isEmpty()) {
        // The clip must end with the picture. Without the save and restore, the title, the second
        // line and the focus ring would be cut off at the thumbnail's edge.
        painter.save();
        painter.setClipPath(bildForm);
        gezeigt = m_plakate.malen(painter, bild, adresse, kDecodeBreite, Qt::KeepAspectRatioByExpanding) ==
                  PlakatBild::Stand::gezeigt;
        painter.restore();
    }
    // Any state other than gezeigt lands here too, so a picture that could not be drawn in this
    // paint leaves no hole in the card.
    if (!gezeigt) {
        painter.fillPath(bildForm, QColor(0, 0, 0, 110));
        const QRectF symbol(bild.center().x() - kSymbol / 2.0, bild.center().y() - kSymbol / 2.0, kSymbol, kSymbol);
        paintMaterialSymbol(painter, symbol, suchBereichSymbol(z.bereich), QColor(255, 255, 255, 150));
    }

    const int textLinks = int(bild.right()) + 14;
    // In a row 400 pixels wide the card ends at 383 and the thumbnail at 76, so the text starts at
    // 90 and gets 383 - 12 - 90 = 281 pixels.
    const int breite = karte.right() - 12 - textLinks;
    const QFont titelSchrift = textFont(TextStyle::heading, option.font);
    const QFont zweiteSchrift = textFont(TextStyle::caption, option.font);
    const QString titel = hoechstensZeilen(z.text, titelSchrift, breite, 2);
    const QFontMetrics titelMass(titelSchrift);
    const QFontMetrics zweiteMass(zweiteSchrift);
    // The shortened title carries its line breaks in the string: one break means two line heights.
    const int titelHoehe = titelMass.lineSpacing() * int(titel.count(u'\n') + 1);
    const int gesamt = titelHoehe + 4 + zweiteMass.height();
    // Title, 4 pixels of gap and second line are centred as one block, so a title on one line does
    // not stick to the card's top.
    const int oben = karte.center().y() - gesamt / 2;
    painter.setPen(AppAccent::textColor());
    painter.setFont(titelSchrift);
    // Drawn without Qt::TextSingleLine, which would turn the title's line break into a space.
    painter.drawText(QRect(textLinks, oben, breite, titelHoehe), Qt::AlignLeft | Qt::AlignTop, titel);
    painter.setFont(zweiteSchrift);
    QColor grau = AppAccent::textColor();
    grau.setAlphaF(0.7);
    painter.setPen(grau);
    painter.drawText(QRect(textLinks, oben + titelHoehe + 4, breite, zweiteMass.height()),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     zweiteMass.elidedText(z.zweite, Qt::ElideRight, breite));

    // Painted last so that the card and the thumbnail cannot cover the ring.
    if (option.state & QStyle::State_HasFocus)
        paintFocusRing(painter, QRectF(karte), kKartenRadius);
}

} // namespace tolvek
