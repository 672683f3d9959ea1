#include "features/settings/kategorien_lader.h"

#include "core/config/app_settings.h"
#include "core/utils/mask.h"
#include "core/xtream/xtream_client.h"

namespace tolvek {

KategorienLader anbieterKategorien(QString section)
{
    return [section]() -> QCoro::Task<ProviderResult<QList<VodCategory>>> {
        // The facade may go while its request runs: the request keeps what it needs.
        const XtreamClient client(AppSettings::instance().xtreamConfig());
        if (section == QLatin1String("live"))
            return client.getLiveCategories();
        if (section == QLatin1String("series"))
            return client.getSeriesCategories();
        return client.getVodCategories();
    };
}

QString kategorienFehlerText(const ProviderError &error)
{
    return maskiereZugangsdaten(error.message);
}

} // namespace tolvek
