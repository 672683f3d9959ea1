/*
 * Gathers what a film tile or row shows from the model, the rating cache and the new-items tracker
 * at each paint, then lets `PlakatKachel` draw it. The view settings decide between tile and row,
 * for the size as well as for the painting.
 */
#include "features/vod/vod_film_delegate.h"

#include "core/metadata/fsk_cache.h"
#include "core/metadata/new_items_tracker.h"
#include "features/shared/plakat_kachel.h"
#include "features/vod/vod_film_model.h"
#include "features/vod/vod_untertitel.h"
#include "l10n/app_localizations.h"

#include <QPainter>

namespace tolvek {

// Keeps references to the model and the poster fetcher, so both must outlive the painting.
VodFilmDelegate::VodFilmDelegate(const VodFilmModel &model, PlakatAbruf &plakate, QObject *parent)
    : PlakatRasterDelegate(parent), m_model(model), m_plakate(plakate)
{}

int VodFilmDelegate::textHoehe(const QFont &basis) const
{
    return PlakatKachel::textHoehe(basis);
}

QSize VodFilmDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    if (m_ansicht.grid)
        return m_kachel;
    // A row fills the offered width but asks for at least 320: 200 becomes 320, 900 stays 900.
    return {std::max(option.rect.width(), 320), PlakatKachel::kListenZeile};
}

void VodFilmDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // `film()` is not called with a row beyond the model's current count.
    if (!index.isValid() || index.row() >= m_model.rowCount())
        return;
    const VodItem &film = m_model.film(index.row());
    PlakatKachelInhalt inhalt;
    inhalt.plakat = film.icon().value_or(QString());
    inhalt.titel = film.title();
    // Without texts for the widget the subtitle stays empty and the rest is still painted.
    if (const std::optional<L> texte = L::tryOf(option.widget))
        inhalt.unterzeile = vodUntertitel(film, m_ansicht.sort, *texte);
    inhalt.fsk = FskCache::instance().movieFsk(film.streamId());
    inhalt.neu = NewItemsTracker::instance().isNewMovie(film.streamId());
    inhalt.resumeSymbol = m_ansicht.resume;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_ansicht.grid)
        PlakatKachel::kachel(*painter, option, m_plakate, inhalt, m_ansicht.decodeBreite);
    else
        PlakatKachel::zeile(*painter, option, m_plakate, inhalt);
    painter->restore();
}

} // namespace tolvek
