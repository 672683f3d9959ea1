#pragma once

#include "core/models/vod_item.h"
#include "core/utils/seam.h"

#include <QHash>
#include <QString>

namespace tolvek {

class XtreamClient;

/// How pages that list films open a film's page on the route stack. Tests install their own, whose pages play on a
/// stand-in player.
class FilmSeiten : public Seam<FilmSeiten>
{
public:
    virtual ~FilmSeiten() = default;

    /// Pushes `VodDetailScreen` of `film` with these arguments.
    virtual void oeffnen(VodItem film, XtreamClient client, bool autoPlay, QHash<QString, QString> kategorieNamen);
};

} // namespace tolvek
