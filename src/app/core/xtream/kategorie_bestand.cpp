/*
 * Serves the film and series lists of a category through one memo per kind. A request passes from
 * filme or serien into KategorieMemo::get, which first follows the settings revision, then drops
 * the memo if the category changed, and only then asks it for the result. The fetchers are set at
 * construction and can be replaced by the caller.
 */
#include "core/xtream/kategorie_bestand.h"

#include "core/config/app_settings.h"
#include "core/utils/memo.h"
#include "core/xtream/xtream_client.h"

#include <optional>

namespace tolvek {

namespace {

/// One kind's memo. Only one category per kind is held: another one replaces it, and a request of the one before
/// keeps nothing when it ends. A new settings revision drops it.
template <typename T> struct KategorieMemo
{
    using Result = ProviderResult<QList<T>>;

    QString categoryId;
    Memo<QString, Result> memo;

    QCoro::Task<Result> get(QString category, std::function<QCoro::Task<Result>(QString)> fetch)
    {
        memo.follow(AppSettings::instance().revision.value());
        if (category != categoryId) {
            // Dropped before the new id is noted, so that the memo holds no list of the category
            // before.
            memo.drop();
            categoryId = category;
        }
        // The closure takes its own copy of the category, which must happen before the next line
        // moves it away.
        typename Memo<QString, Result>::Start start = [fetch, category] { return fetch(category); };
        // Only successful results qualify for keeping, so a failed request does not stand in for
        // the list.
        return memo.get(std::move(category), std::move(start), [](const Result &result) { return result.ok(); });
    }

    void forget()
    {
        categoryId.clear();
        memo.drop();
    }
};

QCoro::Task<ProviderResult<QList<VodItem>>> filmeVomAnbieter(QString categoryId)
{
    // The client lives in the coroutine frame and therefore outlasts the awaited request.
    const XtreamClient client(AppSettings::instance().xtreamConfig());
    // The optional is always set, even for an empty id.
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
    KategorieMemo<VodItem> filme;
    KategorieMemo<SeriesItem> serien;
    FilmeHolen filmeHolen;
    SerienHolen serienHolen;
};

KategorieBestand::KategorieBestand(FilmeHolen filme, SerienHolen serien) : m_state(std::make_shared<State>())
{
    // An empty function selects the default fetcher, so the stored one is always callable.
    m_state->filmeHolen = filme ? std::move(filme) : FilmeHolen(&filmeVomAnbieter);
    m_state->serienHolen = serien ? std::move(serien) : SerienHolen(&serienVomAnbieter);
}

KategorieBestand::~KategorieBestand() = default;

KategorieBestand &KategorieBestand::instance()
{
    static KategorieBestand bestand;
    return bestand;
}

QCoro::Task<ProviderResult<QList<VodItem>>> KategorieBestand::filme(QString categoryId)
{
    return m_state->filme.get(std::move(categoryId), m_state->filmeHolen);
}

QCoro::Task<ProviderResult<QList<SeriesItem>>> KategorieBestand::serien(QString categoryId)
{
    return m_state->serien.get(std::move(categoryId), m_state->serienHolen);
}

void KategorieBestand::leeren()
{
    m_state->filme.forget();
    m_state->serien.forget();
}

} // namespace tolvek
