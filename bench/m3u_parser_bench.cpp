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

namespace {

// An m3u_plus playlist as Xtream Codes panels write it: 60 % live channels, 25 % films, 15 % episodes.
QByteArray playlist(int entries)
{
    QByteArray out = "#EXTM3U\n";
    out.reserve(qsizetype(entries) * 210);
    const QByteArray host = "http://provider.example:8080";
    for (int i = 0; i < entries; ++i) {
        const QByteArray n = QByteArray::number(i);
        const QByteArray logo = "https://img.example/t/p/w300/" + QByteArray::number(qHash(n), 36) + ".jpg";
        QByteArray title, group, address;
        if (i % 20 < 12) {
            title = "DE: Sender " + n + (i % 3 ? " HD" : " FHD");
            group = "DE | Sender " + QByteArray::number(i / 500);
            address = host + "/u53r/p4ss/" + n + ".ts";
        } else if (i % 20 < 17) {
            title = "DE - Der Film " + n + " (" + QByteArray::number(1950 + i % 70) + ")";
            group = "DE | Filme " + QByteArray::number(i / 2000);
            address = host + "/movie/u53r/p4ss/" + n + ".mkv";
        } else {
            title = "DE - Serie " + QByteArray::number(i / 40) + " S0" + QByteArray::number(1 + i % 3) + " E" +
                    QByteArray::number(i % 17);
            group = "DE | Serien " + QByteArray::number(i / 4000);
            address = host + "/series/u53r/p4ss/" + n + ".mp4";
        }
        out += "#EXTINF:-1 tvg-id=\"" + (i % 20 < 12 ? "sender" + n + ".de" : QByteArray()) + "\" tvg-name=\"" + title +
               "\" tvg-logo=\"" + logo + "\" group-title=\"" + group + "\"," + title + "\n" + address + "\n";
    }
    return out;
}

} // namespace

// Bytes to models on one core, timed over repeated parses. Counters: the input size; the first parse of the
// run, timed on its own (it also pays for fresh memory pages); and, measured in that first parse, the heap
// at its highest point and the heap the result keeps, both as multiples of the input.
static void BM_M3uParse(benchmark::State &state)
{
    const QByteArray input = playlist(int(state.range(0)));

    g_current = 0;
    g_peak = 0;
    g_counting = true;
    const auto started = std::chrono::steady_clock::now();
    std::optional<tolvek::M3uContent> first = tolvek::parseM3u(input);
    const std::chrono::duration<double, std::milli> firstMs = std::chrono::steady_clock::now() - started;
    const long long kept = g_current.load();
    g_counting = false;
    const long long peak = g_peak.load();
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
}
BENCHMARK(BM_M3uParse)->Arg(1000)->Arg(100000)->MinTime(2)->Unit(benchmark::kMillisecond);
