#include "catalog_inputs.h"
#include "core/source/m3u_parser.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <malloc.h>
#include <optional>

// Heap use while parsing, counted by wrapping the C allocator that Qt and operator new both end in. Counting
// is off outside the measured region, so the other benchmarks pay one relaxed load per allocation.
namespace {

std::atomic<bool> g_counting{false};
std::atomic<long long> g_current{0};
std::atomic<long long> g_peak{0};

void counted(void *p, long long sign)
{
    if (!p || !g_counting.load(std::memory_order_relaxed))
        return;
    const long long now = g_current.fetch_add(sign * (long long)malloc_usable_size(p), std::memory_order_relaxed) +
                          sign * (long long)malloc_usable_size(p);
    long long peak = g_peak.load(std::memory_order_relaxed);
    while (now > peak && !g_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
}

} // namespace

extern "C" {
void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *p, size_t size);
void __libc_free(void *p);

void *malloc(size_t size) noexcept
{
    void *p = __libc_malloc(size);
    counted(p, 1);
    return p;
}

void *calloc(size_t count, size_t size) noexcept
{
    void *p = __libc_calloc(count, size);
    counted(p, 1);
    return p;
}

void *realloc(void *old, size_t size) noexcept
{
    counted(old, -1);
    void *p = __libc_realloc(old, size);
    counted(p ? p : old, 1);
    return p;
}

void free(void *p) noexcept
{
    counted(p, -1);
    __libc_free(p);
}
}

// Bytes to models on one core, timed over repeated parses. Counters: the input size; the first parse of the
// run, timed on its own (it also pays for fresh memory pages); and, measured in that first parse, the heap
// at its highest point and the heap the result keeps, both as multiples of the input, and the heap kept per
// item. The first use in a fresh process is tolvek_first_use's (bench/first_use.sh).
static void BM_M3uParse(benchmark::State &state)
{
    const QByteArray input = tolvek::bench::playlist(int(state.range(0)));

    g_current = 0;
    g_peak = 0;
    g_counting = true;
    const auto started = std::chrono::steady_clock::now();
    std::optional<tolvek::M3uContent> first = tolvek::parseM3u(input);
    const std::chrono::duration<double, std::milli> firstMs = std::chrono::steady_clock::now() - started;
    const long long kept = g_current.load();
    g_counting = false;
    const long long peak = g_peak.load();
    qsizetype items = first->liveChannels.size() + first->films.size();
    for (const QList<tolvek::Episode> &list : first->episodes)
        items += list.size();
    first.reset();

    // Freeing the lists is not part of parsing.
    for (auto _ : state) {
        std::optional<tolvek::M3uContent> content = tolvek::parseM3u(input);
        benchmark::DoNotOptimize(content);
        state.PauseTiming();
        content.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * input.size());
    state.counters["input_MB"] = double(input.size()) / 1e6;
    state.counters["first_ms"] = firstMs.count();
    state.counters["peak_x"] = double(peak) / double(input.size());
    state.counters["kept_x"] = double(kept) / double(input.size());
    state.counters["kept_B_per_item"] = double(kept) / double(items);
}
BENCHMARK(BM_M3uParse)->Arg(1000)->Arg(100000)->Arg(1000000)->MinTime(2)->Unit(benchmark::kMillisecond);
