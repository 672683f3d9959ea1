#include "features/vod/vod_film_delegate.h"

#include "core/config/app_theme.h"
#include "core/metadata/fsk_cache.h"
#include "core/metadata/new_items_tracker.h"
#include "features/shared/focus_ring.h"
#include "features/shared/fsk_badge.h"
#include "features/shared/material_symbol.h"
#include "features/shared/new_badge.h"
#include "features/shared/schaufenster_reihe.h"
#include "features/vod/vod_film_model.h"
#include "features/vod/vod_untertitel.h"
#include "l10n/app_localizations.h"

#include <QAbstractItemView>
#include <QPainter>

namespace tolvek {

namespace {

constexpr int kLuecke = 6;
constexpr qreal kRingRadius = 12;

QFont untertitelSchrift(const QFont &basis)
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

std::optional<L> texteVon(const QStyleOptionViewItem &option)
{
    return L::tryOf(option.widget);
}

} // namespace

VodFilmDelegate::VodFilmDelegate(const VodFilmModel &model, PlakatAbruf &plakate, QObject *parent)
    : PlakatRasterDelegate(parent), m_model(model), m_plakate(plakate)
{}

int VodFilmDelegate::textHoehe(const QFont &basis) const
{
    return kLuecke + 2 * QFontMetrics(SchaufensterPlakat::titelSchrift(basis)).lineSpacing() +
           QFontMetrics(untertitelSchrift(basis)).lineSpacing();
}

QSize VodFilmDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    if (m_ansicht.grid)
        return m_kachel;
    return {std::max(option.rect.width(), 320), kListenZeile};
}

void VodFilmDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!index.isValid() || index.row() >= m_model.rowCount())
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_ansicht.grid)
        kachelMalen(*painter, option, index.row());
    else
        zeileMalen(*painter, option, index.row());
    painter->restore();
}

void VodFilmDelegate::kachelMalen(QPainter &p, const QStyleOptionViewItem &option, int row) const
{
    const VodItem &film = m_model.film(row);
    const QRectF kachel = option.rect;
    const qreal textRaum = textHoehe(option.font);
    const QRectF bild(kachel.left(), kachel.top(), kachel.width(), std::max<qreal>(0, kachel.height() - textRaum));
    SchaufensterPlakat::malePlakat(p, bild, m_plakate, film.icon().value_or(QString()), m_ansicht.decodeBreite);
    if (const std::optional<int> alter = FskCache::instance().movieFsk(film.streamId())) {
        const qreal halb = FskBadge::ausdehnung(kFskGrid) / 2;
        FskBadge::malen(p, QPointF(bild.right() - kBadgeRand - halb, bild.top() + kBadgeRand + halb), *alter, kFskGrid);
    }
    const std::optional<L> texte = texteVon(option);
    if (texte && NewItemsTracker::instance().isNewMovie(film.streamId()))
        NewBadge::malen(p, bild.topLeft() + QPointF(kBadgeRand, kBadgeRand), false, texte->shNew());
    if (imFokus(option))
        paintFocusRing(p, bild, kRingRadius);

    const QRectF titel(kachel.left(), bild.bottom() + kLuecke, kachel.width(),
                       2 * QFontMetrics(SchaufensterPlakat::titelSchrift(option.font)).lineSpacing());
    SchaufensterPlakat::maleTitel(p, titel, film.title(), option.font);
    if (!texte)
        return;
    const QFont schrift = untertitelSchrift(option.font);
    p.setFont(schrift);
    p.setPen(leise());
    const QRectF unten(kachel.left(), titel.bottom(), kachel.width(), kachel.bottom() - titel.bottom());
    p.drawText(unten, Qt::AlignLeft | Qt::AlignTop,
               QFontMetrics(schrift).elidedText(vodUntertitel(film, m_ansicht.sort, *texte), Qt::ElideRight,
                                                int(unten.width())));
}

void VodFilmDelegate::zeileMalen(QPainter &p, const QStyleOptionViewItem &option, int row) const
{
    const VodItem &film = m_model.film(row);
    const QRect zeile = option.rect.adjusted(4, 2, -4, -2);
    const qreal plakatHoehe = kListenPlakat * 1.5;
    const QRectF plakat(zeile.left() + 8, zeile.center().y() - plakatHoehe / 2 + 0.5, kListenPlakat, plakatHoehe);
    SchaufensterPlakat::malePlakat(p, plakat, m_plakate, film.icon().value_or(QString()), kListenDecode);

    const int rechts = kFskListe + 24;
    const QRect text(int(plakat.right()) + 12, zeile.top(), zeile.right() - int(plakat.right()) - 12 - rechts,
                     zeile.height());
    const std::optional<L> texte = texteVon(option);
    const QFont name = textFont(TextStyle::body, option.font);
    QFont fett = name;
    fett.setWeight(QFont::DemiBold);
    const QFontMetrics nameMasse(fett);
    const bool neu = texte && NewItemsTracker::instance().isNewMovie(film.streamId());
    const QSizeF marke = neu ? NewBadge::groesse(option.font, true, texte->shNew()) : QSizeF();
    const int nameBreite = text.width() - (neu ? int(marke.width()) + 8 : 0);
    const QString titel = nameMasse.elidedText(film.title(), Qt::ElideRight, std::max(0, nameBreite));
    const int oben = text.top() + text.height() / 2 - nameMasse.lineSpacing();
    p.setFont(fett);
    p.setPen(AppAccent::textColor());
    p.drawText(QRect(text.left(), oben, nameBreite, nameMasse.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter, titel);
    if (neu)
        NewBadge::malen(p,
                        QPointF(text.left() + nameMasse.horizontalAdvance(titel) + 8,
                                oben + (nameMasse.lineSpacing() - marke.height()) / 2),
                        true, texte->shNew());
    if (texte) {
        const QFont klein = untertitelSchrift(option.font);
        p.setFont(klein);
        p.setPen(leise());
        p.drawText(
            QRect(text.left(), oben + nameMasse.lineSpacing() + 2, text.width(), text.height() / 2),
            Qt::AlignLeft | Qt::AlignTop,
            QFontMetrics(klein).elidedText(vodUntertitel(film, m_ansicht.sort, *texte), Qt::ElideRight, text.width()));
    }
    const QPointF mitte(zeile.right() - rechts / 2.0, zeile.center().y() + 0.5);
    if (m_ansicht.resume) {
        const QRectF symbol(mitte - QPointF(12, 12), QSizeF(24, 24));
        paintMaterialSymbol(p, symbol, MaterialSymbol::list, AppAccent::textColor());
    } else if (const std::optional<int> alter = FskCache::instance().movieFsk(film.streamId())) {
        FskBadge::malen(p, mitte, *alter, kFskListe);
    }
    if (imFokus(option))
        paintFocusRing(p, zeile, kRingRadius);
}

} // namespace tolvek
