#include "core/xtream/vod_library.h"

#include "core/config/app_settings.h"
#include "core/utils/pending_results.h"
#include "core/xtream/xtream_client.h"

#include <optional>

namespace tolvek {

namespace {

using Result = ProviderResult<QList<VodItem>>;

QCoro::Task<Result> alleFilmeVomAnbieter()
{
    const XtreamClient client(AppSettings::instance().xtreamConfig());
    co_return co_await client.getVodStreams();
}

} // namespace

struct VodLibrary::State
{
    Holen holen;
    bool held = false;
    int revision = -1;
    std::optional<QList<VodItem>> list;
    PendingResults<int, Result> pending;
    // Raised whenever the held request is forgotten: a late answer of a forgotten request is not kept.
    quint64 generation = 0;

    void forget()
    {
        held = false;
        list.reset();
        pending = {};
        ++generation;
    }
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
    const std::shared_ptr<State> state = m_state;
    const int revision = AppSettings::instance().revision.value();
    if (state->held && state->revision == revision && state->list) {
        auto copy = *state->list;
        co_return Result{copy};
    }
    if (!state->held || state->revision != revision) {
        state->forget();
        state->held = true;
        state->revision = revision;
    }
    const quint64 generation = state->generation;
    PendingResults<int, Result>::Start start = [state, generation]() -> QCoro::Task<Result> {
        Result result = co_await state->holen();
        if (state->generation == generation) {
            if (result.ok())
                state->list = result.value;
            else
                state->forget();
        }
        co_return result;
    };
    co_return co_await state->pending.share(0, std::move(start));
}

void VodLibrary::refresh()
{
    m_state->forget();
}

} // namespace tolvek
