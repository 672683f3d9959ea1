#include "core/xtream/xtream_parsers.h"
#include "features/vod/vod_film_grid.h"
#include "features/vod/vod_list_screen.h"
#include "offscreen_application.h"
#include "process_memory.h"
#include "shown_list_screen.h"
#include "shown_live_screen.h"

#include <QFile>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>

// From a provider's reply to the first screenful, once in a fresh process: the reply (a file that
// `tolvek_first_use generate vod|live` wrote) arrives, is parsed, handed to the film list screen or the live screen
// in a 1280 × 720 offscreen window, and the first tiles or rows are painted. Prints the parse's time, the screen's
// time from the parsed list to the painted screenful with the interface thread's CPU time in it, their sum, and the
// bytes per item the process keeps with the screen up (the list, what the screen's state and model make of it, and
// the screen). bench/first_use.sh runs it.
//
//   tolvek_first_screen vod|live <file>

namespace {

using namespace tolvek;
using namespace tolvek::bench;
using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point from)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

/// The CPU time of the calling thread, the interface thread here.
double threadCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

ParseJob jobOf(QByteArray text)
{
    return ParseJob{std::move(text), QStringLiteral("http://panel.example-iptv.net:8080"), QStringLiteral("nutzer"),
                    QStringLiteral("geheim")};
}

/// `show` makes the screen over the parsed list and paints its first screenful; it returns the screen, kept
/// until the figures are taken.
template <class Item, class Show>
int measure(const char *kind, const char *path, ProviderResult<QList<Item>> (*parse)(ParseJob), Show show)
{
    ensureApplication();
    const qint64 startKb = statusKb("VmRSS:");
    const qint64 beforeHeap = heapBytes();
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    QByteArray input;
    input.reserve(file.size() + 64);
    input.append(file.readAll());
    const double inputMb = double(input.size()) / (1024.0 * 1024.0);
    if (!resetPeak())
        return 1;

    const Clock::time_point arrived = Clock::now();
    const ProviderResult<QList<Item>> result = parse(jobOf(std::move(input)));
    if (!result.ok())
        return 1;
    const QList<Item> &list = result.value;
    const double parseMs = msSince(arrived);
    const Clock::time_point parsed = Clock::now();
    const double cpuBefore = threadCpuMs();
    auto screen = show(list);
    const double screenMs = msSince(parsed);
    const double screenCpuMs = threadCpuMs() - cpuBefore;
    const double firstMs = msSince(arrived);
    // The memory figures are those of the whole load, after whatever work went on past the first screenful.
    if constexpr (requires { screen->waitForLoad(); })
        screen->waitForLoad();

    const qint64 items = list.size();
    const qint64 peakKb = statusKb("VmHWM:");
    std::printf("%s-screen items=%lld input_MB=%.1f parse_ms=%.1f screen_ms=%.1f screen_ui_cpu_ms=%.1f first_ms=%.1f "
                "models_B_per_item=%.0f peak_MB=%.1f\n",
                kind, (long long)items, inputMb, parseMs, screenMs, screenCpuMs, firstMs,
                items ? double(heapBytes() - beforeHeap) / double(items) : 0.0, double(peakKb - startKb) / 1024.0);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && !std::strcmp(argv[1], "vod"))
        return measure<VodItem>("vod", argv[2], &parseVodList, [](const QList<VodItem> &films) {
            // Shown once its grid has its first tiles.
            auto shown = std::make_unique<ShownListScreen<VodListScreen, VodQuelle, VodItem>>(films);
            shown->paint();
            return shown;
        });
    if (argc == 3 && !std::strcmp(argv[1], "live"))
        return measure<LiveChannel>("live", argv[2], &parseLiveList, [](const QList<LiveChannel> &channels) {
            // The categories of the generated reply.
            auto shown = std::make_unique<ShownLiveScreen>(channels, numberedCategories(100, 120));
            shown->open();
            return shown;
        });
    std::fprintf(stderr, "usage: %s vod|live <file>\n", argv[0]);
    return 2;
}
