/*
 * Opens a film's page by pushing a factory on the navigator; the factory holds copies of the
 * arguments, so it does not depend on the caller's.
 */
#include "features/vod/film_seiten.h"

#include "core/xtream/xtream_client.h"
#include "features/vod/vod_detail_screen.h"
#include "root/navigator.h"

namespace tolvek {

void FilmSeiten::oeffnen(VodItem film, XtreamClient client, bool autoPlay, QHash<QString, QString> kategorieNamen)
{
    Navigator::instance().push([film, client, autoPlay, kategorieNamen](QWidget *parent) {
        return new VodDetailScreen(film, client, autoPlay, kategorieNamen, parent);
    });
}

} // namespace tolvek
