#include "core/metadata/stream_quality_cache.h"
#include "core/utils/quality_variants.h"
#include "offscreen_application.h"

#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>

namespace {

// Provider-like names: every channel in three or four qualities, some in small capitals.
QList<tolvek::LiveChannel> channels(int count)
{
    static const char16_t *const suffixes[] = {u" HD", u" FHD", u"", u" RAW", u" \u029C\u1D05", u" 4K HEVC"};
    QList<tolvek::LiveChannel> out;
    out.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("DE: Sender %1").arg(i / 4) + QString::fromUtf16(suffixes[i % 6]);
        out.append(tolvek::LiveChannel(
            {.streamId = i + 1,
             .name = name,
             .url = QStringLiteral("http://example.invalid:8080/live/user/pass/%1.ts").arg(i + 1)}));
    }
    return out;
}

} // namespace

// The live list bundles every category it shows; a whole catalogue in one category is the worst case.
static void BM_QualityVariantsBundle(benchmark::State &state)
{
    const QList<tolvek::LiveChannel> input = channels(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(tolvek::QualityVariants::bundle(input));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_QualityVariantsBundle)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond);

// The same with the stream-quality store as the source of measured heights, as in the running program: every
// channel's rank asks it, and a tenth of the channels were measured.
static void BM_QualityVariantsBundleMeasured(benchmark::State &state)
{
    tolvek::bench::ensureApplication();
    // Not loaded from a file: the measurements stay in memory.
    tolvek::StreamQualityCache store;
    tolvek::MeasuredHeights::install(&store);
    const QList<tolvek::LiveChannel> input = channels(int(state.range(0)));
    tolvek::StreamQuality fhd;
    fhd.width = 1920;
    fhd.height = 1080;
    fhd.kbps = 6000;
    for (qsizetype i = 0; i < input.size(); i += 10)
        QCoro::waitFor(store.record(input[i].streamId(), fhd));
    for (auto _ : state)
        benchmark::DoNotOptimize(tolvek::QualityVariants::bundle(input));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_QualityVariantsBundleMeasured)->Arg(100000)->Unit(benchmark::kMillisecond);
