#include "core/utils/quality_variants.h"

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
