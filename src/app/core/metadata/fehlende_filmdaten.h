#pragma once

#include "core/metadata/cache_entries.h"
#include "core/models/series_item.h"
#include "core/models/vod_item.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace tolvek {

/// Counts the titles of the current access that still miss extra data: a film whose release date or genre has not
/// been looked up, or its age rating while a film-metadata key is stored; a series whose age rating has not been
/// looked up. A lookup without result counts as done.
class FehlendeFilmdaten
{
public:
    /// What the count reads: copies of the caches' entries, which a worker thread may read.
    struct Bestand
    {
        CacheEntries<qint64, QString> daten;
        CacheEntries<qint64, QString> genres;
        CacheEntries<QString, int> fsk;
        bool mitSchluessel = false;
    };

    /// Loads the caches, fetches the films and series of the current access and counts off the interface thread.
    /// None when a list could not be fetched.
    static QCoro::Task<std::optional<int>> zaehlen();

    /// The count over these lists.
    static int zaehlen(const QList<VodItem> &filme, const QList<SeriesItem> &serien, const Bestand &bestand);
};

} // namespace tolvek
