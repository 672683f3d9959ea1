#pragma once

#include "core/models/series_item.h"
#include "core/models/vod_item.h"
#include "core/profiles/profile.h"
#include "core/xtream/provider_result.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace tolvek {

class XtreamClient;

/// Where a start page gets its catalogue: the whole film list, the whole series list and one film's details.
struct StartQuelle
{
    std::function<QCoro::Task<ProviderResult<QList<VodItem>>>()> filme;
    std::function<QCoro::Task<ProviderResult<QList<SeriesItem>>>()> serien;
    std::function<QCoro::Task<ProviderResult<VodItem>>(VodItem)> details;

    /// The film library's list, and the series and details of `client`.
    static StartQuelle vom(const XtreamClient &client);
};

/// The provider's films, once the new-item tracker of `konto` has seen them, or the provider's failure; nothing
/// when `seite` is gone after one of the waits.
QCoro::Task<std::optional<ProviderResult<QList<VodItem>>>> startFilmeHolen(StartQuelle quelle, QString konto,
                                                                           QPointer<QObject> seite);
/// The same for the provider's series.
QCoro::Task<std::optional<ProviderResult<QList<SeriesItem>>>> startSerienHolen(StartQuelle quelle, QString konto,
                                                                               QPointer<QObject> seite);

/// A start page shows `profil` a film with a poster, not for adults, whose rating the profile may see.
bool startFilmZeigbar(const VodItem &film, const Profile &profil);
/// A start page shows `profil` a series with a cover whose rating the profile may see.
bool startSerieZeigbar(const SeriesItem &serie, const Profile &profil);

} // namespace tolvek
