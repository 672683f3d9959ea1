/*
 * Serves the series list through a memo held in the shared `State`. `get` first passes the
 * settings revision to the memo, then asks it for the list with the fetcher chosen in the
 * constructor.
 */
#include "core/xtream/series_library.h"

#include "core/config/app_settings.h"
#include "core/utils/memo.h"
#include "core/xtream/xtream_client.h"

namespace tolvek {

namespace {

using SerienErgebnis = ProviderResult<QList<SeriesItem>>;

QCoro::Task<SerienErgebnis> alleSerienVomAnbieter()
{
    // The client lives in this coroutine's frame, so awaiting here keeps it alive until the
    // request is done; returning the inner task directly would destroy it first.
    const XtreamClient client(AppSettings::instance().xtreamConfig());
    co_return co_await client.getSeries();
}

} // namespace

struct SeriesLibrary::State
{
    Holen holen;
    Memo<int, SerienErgebnis> list;
};

SeriesLibrary::SeriesLibrary(Holen holen) : m_state(std::make_shared<State>())
{
    m_state->holen = holen ? std::move(holen) : Holen(&alleSerienVomAnbieter);
}

SeriesLibrary::~SeriesLibrary() = default;

SeriesLibrary &SeriesLibrary::instance()
{
    static SeriesLibrary library;
    return library;
}

QCoro::Task<ProviderResult<QList<SeriesItem>>> SeriesLibrary::get()
{
    m_state->list.follow(AppSettings::instance().revision.value());
    return m_state->list.get(0, m_state->holen, [](const SerienErgebnis &result) { return result.ok(); });
}

void SeriesLibrary::refresh()
{
    m_state->list.drop();
}

} // namespace tolvek
