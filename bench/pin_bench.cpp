#include "core/profiles/pin_hash.h"

#include <benchmark/benchmark.h>

// One PIN check at the iteration count of new PINs: the PIN dialog waits for it on the interface thread.
static void BM_PinCheck(benchmark::State &state)
{
    const QString stored = tolvek::PinHash::hash(QStringLiteral("1234"));
    for (auto _ : state)
        benchmark::DoNotOptimize(tolvek::PinHash::passt(stored, QStringLiteral("1234")));
}
BENCHMARK(BM_PinCheck)->Unit(benchmark::kMillisecond);
