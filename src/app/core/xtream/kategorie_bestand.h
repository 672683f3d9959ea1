#pragma once

#include "core/models/series_item.h"
#include "core/models/vod_item.h"
#include "core/xtream/provider_result.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace tolvek {

/// Remembers the film list and the series list of the category last opened, for the film and series screens.
/// Callers of the same category share one request; everything is dropped when the settings revision changed.
class KategorieBestand
{
public:
    using FilmeHolen = std::function<QCoro::Task<ProviderResult<QList<VodItem>>>(QString categoryId)>;
    using SerienHolen = std::function<QCoro::Task<ProviderResult<QList<SeriesItem>>>(QString categoryId)>;

    /// Without fetchers the provider facade of the current access is asked.
    explicit KategorieBestand(FilmeHolen filme = {}, SerienHolen serien = {});
    KategorieBestand(const KategorieBestand &) = delete;
    KategorieBestand &operator=(const KategorieBestand &) = delete;
    ~KategorieBestand();

    static KategorieBestand &instance();

    QCoro::Task<ProviderResult<QList<VodItem>>> filme(QString categoryId);
    QCoro::Task<ProviderResult<QList<SeriesItem>>> serien(QString categoryId);
    /// Forgets both kinds.
    void leeren();

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace tolvek
