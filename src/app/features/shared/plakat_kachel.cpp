/*
 * Paints film and series entries in two shapes, an upright tile and a flat list row, from the same
 * content struct. Both work down from the item's rectangle: the poster is placed first, the texts
 * are positioned from its edges, and the focus ring is painted after poster and badges so that it
 * lies on top of them. textHoehe() and kachel() rely on the same fonts and gap and must change
 * together.
 */
#include "features/shared/plakat_kachel.h"

#include "core/config/app_settings.h"
#include "core/config/app_theme.h"
#include "features/shared/focus_ring.h"
#include "features/shared/fsk_badge.h"
#include "features/shared/new_badge.h"
#include "features/shared/schaufenster_reihe.h"
#include "l10n/app_localizations.h"

#include <QPainter>

namespace tolvek {

namespace {

constexpr int kLuecke = 6;
constexpr qreal kRingRadius = 12;

QFont unterzeilenSchrift(const QFont &basis)
{
    return textFont(TextStyle::caption, basis);
}

QColor leise()
{
    QColor farbe = AppAccent::textColor();
    farbe.setAlphaF(0.7f);
    return farbe;
}

bool imFokus(const QStyleOptionViewItem &option)
{
    return (option.state & QStyle::State_HasFocus) != 0;
}

} // namespace

int PlakatKachel::decodeBreite()
{
    constexpr int kDecodeVoll = 320;
    constexpr int kDecodeSchwach = 256;
    const AppSettings &settings = AppSettings::instance();
    // A memory value below 1 does not count as weak: at level 1, 512 gives 256, while 1024 and 0
    // both give 320.
    const bool schwach =
        settings.leistungsStufe >= 2 || (settings.geraeteKlasseMb >= 1 && settings.geraeteKlasseMb <= 512);
    return schwach ? kDecodeSchwach : kDecodeVoll;
}

// With line spacings of 20 and 16 this is 6 + 2 * 20 + 16 = 62. kachel() takes the same amount off
// the tile, so the view has to size its tiles with the font the option carries.
int PlakatKachel::textHoehe(const QFont &basis)
{
    return kLuecke + 2 * QFontMetrics(SchaufensterPlakat::titelSchrift(basis)).lineSpacing() +
           QFontMetrics(unterzeilenSchrift(basis)).lineSpacing();
}

void PlakatKachel::kachel(QPainter &p, const QStyleOptionViewItem &option, PlakatAbruf &plakate,
                          const PlakatKachelInhalt &inhalt, int decodeBreite)
{
    const QRectF kachel = option.rect;
    const qreal textRaum = textHoehe(option.font);
    // A 172x320 tile with 62 for the texts leaves a 172x258 picture; a tile shorter than its texts
    // gets height 0, not a negative one.
    const QRectF bild(kachel.left(), kachel.top(), kachel.width(), std::max<qreal>(0, kachel.height() - textRaum));
    SchaufensterPlakat::malePlakat(p, bild, plakate, inhalt.plakat, decodeBreite, inhalt.symbol);
    if (inhalt.fsk) {
        const qreal halb = FskBadge::ausdehnung(kFskGrid) / 2;
        FskBadge::malen(p, QPointF(bild.right() - kBadgeRand - halb, bild.top() + kBadgeRand + halb), *inhalt.fsk,
                        kFskGrid);
    }
    // The language is looked up only for the mark: walking up the widgets costs as much as painting a label.
    const std::optional<L> texte = inhalt.neu ? L::tryOf(option.widget) : std::nullopt;
    if (texte)
        NewBadge::malen(p, bild.topLeft() + QPointF(kBadgeRand, kBadgeRand), false, texte->shNew());
    if (imFokus(option))
        paintFocusRing(p, bild, kRingRadius);

    const QRectF titel(kachel.left(), bild.bottom() + kLuecke, kachel.width(),
                       2 * QFontMetrics(SchaufensterPlakat::titelSchrift(option.font)).lineSpacing());
    SchaufensterPlakat::maleTitel(p, titel, inhalt.titel, option.font);
    const QFont schrift = unterzeilenSchrift(option.font);
    p.setFont(schrift);
    p.setPen(leise());
    // Takes what the title leaves: in a tile 320 high with a 258 picture the title ends at 258 + 6
    // + 40 = 304, so 16 remain, one caption line.
    const QRectF unten(kachel.left(), titel.bottom(), kachel.width(), kachel.bottom() - titel.bottom());
    p.drawText(unten, Qt::AlignLeft | Qt::AlignTop,
               QFontMetrics(schrift).elidedText(inhalt.unterzeile, Qt::ElideRight, int(unten.width())));
}

void PlakatKachel::zeile(QPainter &p, const QStyleOptionViewItem &option, PlakatAbruf &plakate,
                         const PlakatKachelInhalt &inhalt)
{
    const QRect zeile = option.rect.adjusted(4, 2, -4, -2);
    const qreal plakatHoehe = kListenPlakat * 1.5;
    // The poster is 40 * 1.5 = 60 high, just what a 64-pixel row keeps after losing 2 above and
    // below.
    const QRectF plakat(zeile.left() + 8, zeile.center().y() - plakatHoehe / 2 + 0.5, kListenPlakat, plakatHoehe);
    SchaufensterPlakat::malePlakat(p, plakat, plakate, inhalt.plakat, kListenDecode, inhalt.symbol);

    const int rechts = kFskListe + 24;
    // For an item 600 wide starting at 0, zeile.right() is 595 and the poster ends at 52. The text
    // then starts at 64 and is 595 - 52 - 12 - 48 = 483 wide, which keeps 48 free for the badge or
    // symbol.
    const QRect text(int(plakat.right()) + 12, zeile.top(), zeile.right() - int(plakat.right()) - 12 - rechts,
                     zeile.height());
    const std::optional<L> texte = L::tryOf(option.widget);
    const QFont name = textFont(TextStyle::body, option.font);
    QFont fett = name;
    fett.setWeight(QFont::DemiBold);
    const QFontMetrics nameMasse(fett);
    const bool neu = texte && inhalt.neu;
    const QSizeF marke = neu ? NewBadge::groesse(option.font, true, texte->shNew()) : QSizeF();
    // Room for the mark and its gap of 8 is set aside before eliding; the mark then follows the
    // elided title's real width, so it stays close to a short one.
    const int nameBreite = text.width() - (neu ? int(marke.width()) + 8 : 0);
    const QString titel = nameMasse.elidedText(inhalt.titel, Qt::ElideRight, std::max(0, nameBreite));
    // Puts the bottom of the title line at the row's middle; the second line starts 2 below it.
    const int oben = text.top() + text.height() / 2 - nameMasse.lineSpacing();
    p.setFont(fett);
    p.setPen(AppAccent::textColor());
    p.drawText(QRect(text.left(), oben, nameBreite, nameMasse.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter, titel);
    if (neu)
        NewBadge::malen(p,
                        QPointF(text.left() + nameMasse.horizontalAdvance(titel) + 8,
                                oben + (nameMasse.lineSpacing() - marke.height()) / 2),
                        true, texte->shNew());
    const QFont klein = unterzeilenSchrift(option.font);
    p.setFont(klein);
    p.setPen(leise());
    p.drawText(QRect(text.left(), oben + nameMasse.lineSpacing() + 2, text.width(), text.height() / 2),
               Qt::AlignLeft | Qt::AlignTop,
               QFontMetrics(klein).elidedText(inhalt.unterzeile, Qt::ElideRight, text.width()));
    const QPointF mitte(zeile.right() - rechts / 2.0, zeile.center().y() + 0.5);
    // The resume symbol wins when an age rating is set too.
    if (inhalt.resumeSymbol) {
        const QRectF symbol(mitte - QPointF(12, 12), QSizeF(24, 24));
        paintMaterialSymbol(p, symbol, MaterialSymbol::list, AppAccent::textColor());
    } else if (inhalt.fsk) {
        FskBadge::malen(p, mitte, *inhalt.fsk, kFskListe);
    }
    if (imFokus(option))
        paintFocusRing(p, zeile, kRingRadius);
}

} // namespace tolvek
