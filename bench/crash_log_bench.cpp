#include "core/diagnostics/crash_log.h"

#include <benchmark/benchmark.h>

// A note sits on every hot path of the player; it must stay a masking pass and a list append.
static void BM_CrashLogNote(benchmark::State &state)
{
    const QString text = QStringLiteral("PLAYER open http://example.invalid:8080/live/user/secret/12345.ts");
    for (auto _ : state) {
        tolvek::CrashLog::note(text);
        if (state.iterations() % 10000 == 0) {
            state.PauseTiming();
            tolvek::CrashLog::write(QStringLiteral("bench"), {}, {}); // empties the queue; no file is known
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_CrashLogNote);

BENCHMARK_MAIN();
