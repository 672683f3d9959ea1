/*
 * Serves the film list through a memo in `State`, filled by the given fetcher or, when that is
 * empty, by a request with the current access settings.
 */
#include "core/xtream/vod_library.h"

#include "core/config/app_settings.h"
#include "core/utils/memo.h"
#include "core/xtream/xtream_client.h"

namespace tolvek {

namespace {

using Result = ProviderResult<QList<VodItem>>;

QCoro::Task<Result> alleFilmeVomAnbieter()
{
    // Awaited here so that the local client outlives its request.
    const XtreamClient client(AppSettings::instance().xtreamConfig());
    co_return co_await client.getVodStreams();
}

} // namespace

struct VodLibrary::State
{
    Holen holen;
    Memo<int, Result> list;
};

VodLibrary::VodLibrary(Holen holen) : m_state(std::make_shared<State>())
{
    m_state->holen = holen ? std::move(holen) : Holen(&alleFilmeVomAnbieter);
}

VodLibrary::~VodLibrary() = default;

VodLibrary &VodLibrary::instance()
{
    static VodLibrary library;
    return library;
}

QCoro::Task<ProviderResult<QList<VodItem>>> VodLibrary::get()
{
    // Must come before the lookup, so that a list fetched under an earlier settings revision is
    // not handed out. The memo's key is the constant 0, as there is one list.
    m_state->list.follow(AppSettings::instance().revision.value());
    // A failure is passed on and not held, so the next call asks again.
    return m_state->list.get(0, m_state->holen, [](const Result &result) { return result.ok(); });
}

void VodLibrary::refresh()
{
    m_state->list.drop();
}

} // namespace tolvek
