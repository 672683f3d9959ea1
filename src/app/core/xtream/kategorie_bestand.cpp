#include "core/xtream/kategorie_bestand.h"

#include "core/config/app_settings.h"
#include "core/utils/pending_results.h"
#include "core/xtream/xtream_client.h"

#include <optional>

namespace tolvek {

namespace {

template <typename T> struct Kind
{
    QString categoryId;
    std::optional<QList<T>> list;
    PendingResults<QString, ProviderResult<QList<T>>> pending;
    // Raised whenever the kind is forgotten or moves to another category: a late answer is not kept then.
    quint64 generation = 0;

    void forget()
    {
        categoryId.clear();
        list.reset();
        pending = {};
        ++generation;
    }
};

template <typename T>
QCoro::Task<ProviderResult<QList<T>>>
memo(std::shared_ptr<Kind<T>> kind, QString categoryId,
     std::function<QCoro::Task<ProviderResult<QList<T>>>(QString)> fetch)
{
    if (kind->list && kind->categoryId == categoryId) {
        auto copy = *kind->list;
        co_return ProviderResult<QList<T>>{copy};
    }
    // Only one category per kind is held: another one replaces it, and its running request no longer counts.
    if (kind->categoryId != categoryId) {
        kind->forget();
        kind->categoryId = categoryId;
    }
    const quint64 generation = kind->generation;
    typename PendingResults<QString, ProviderResult<QList<T>>>::Start start =
        [kind, categoryId, generation, fetch]() -> QCoro::Task<ProviderResult<QList<T>>> {
        ProviderResult<QList<T>> result = co_await fetch(categoryId);
        if (result.ok() && kind->generation == generation && kind->categoryId == categoryId)
            kind->list = result.value;
        co_return result;
    };
    co_return co_await kind->pending.share(categoryId, std::move(start));
}

QCoro::Task<ProviderResult<QList<VodItem>>> filmeVomAnbieter(QString categoryId)
{
    const XtreamClient client(AppSettings::instance().xtreamConfig());
    const std::optional<QString> category = categoryId;
    co_return co_await client.getVodStreams(category);
}

QCoro::Task<ProviderResult<QList<SeriesItem>>> serienVomAnbieter(QString categoryId)
{
    const XtreamClient client(AppSettings::instance().xtreamConfig());
    const std::optional<QString> category = categoryId;
    co_return co_await client.getSeries(category);
}

} // namespace

struct KategorieBestand::State
{
    std::shared_ptr<Kind<VodItem>> filme = std::make_shared<Kind<VodItem>>();
    std::shared_ptr<Kind<SeriesItem>> serien = std::make_shared<Kind<SeriesItem>>();
    FilmeHolen filmeHolen;
    SerienHolen serienHolen;
    int revision = -1;
};

KategorieBestand::KategorieBestand(FilmeHolen filme, SerienHolen serien) : m_state(std::make_shared<State>())
{
    m_state->filmeHolen = filme ? std::move(filme) : FilmeHolen(&filmeVomAnbieter);
    m_state->serienHolen = serien ? std::move(serien) : SerienHolen(&serienVomAnbieter);
}

KategorieBestand::~KategorieBestand() = default;

KategorieBestand &KategorieBestand::instance()
{
    static KategorieBestand bestand;
    return bestand;
}

void KategorieBestand::revisionPruefen()
{
    const int revision = AppSettings::instance().revision.value();
    if (revision == m_state->revision)
        return;
    m_state->revision = revision;
    leeren();
}

QCoro::Task<ProviderResult<QList<VodItem>>> KategorieBestand::filme(QString categoryId)
{
    revisionPruefen();
    return memo<VodItem>(m_state->filme, std::move(categoryId), m_state->filmeHolen);
}

QCoro::Task<ProviderResult<QList<SeriesItem>>> KategorieBestand::serien(QString categoryId)
{
    revisionPruefen();
    return memo<SeriesItem>(m_state->serien, std::move(categoryId), m_state->serienHolen);
}

void KategorieBestand::leeren()
{
    m_state->filme->forget();
    m_state->serien->forget();
}

} // namespace tolvek
