#include "catalog_inputs.h"
#include "core/source/m3u_parser.h"
#include "core/xtream/xtream_parsers.h"
#include "process_memory.h"

#include <QFile>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>

// Parses one generated file once in a fresh process and prints what that first parse cost: its time (with
// the page faults of fresh memory, which repeated runs in one process no longer pay), the process's memory
// at its peak and the bytes its lists keep per item. bench/first_use.sh runs it for each case.
//
// "live-qt" reads the live list the plain way (Qt's JSON document into records of QStrings) for comparison;
// "live-pretty" generates the live list pretty-printed.
//
//   tolvek_first_use generate live|live-pretty|live-qt|vod|series|m3u <count> <file>
//   tolvek_first_use parse live|live-pretty|live-qt|vod|series|m3u <file>

namespace {

using namespace tolvek;
using namespace tolvek::bench;

int generate(const char *kind, int count, const char *path)
{
    QByteArray text;
    if (!std::strcmp(kind, "live") || !std::strcmp(kind, "live-qt"))
        text = liveReply(count);
    else if (!std::strcmp(kind, "live-pretty"))
        text = prettyPrinted(liveReply(count));
    else if (!std::strcmp(kind, "vod"))
        text = vodReply(count);
    else if (!std::strcmp(kind, "series"))
        text = seriesReply(count);
    else if (!std::strcmp(kind, "m3u"))
        text = playlist(count);
    else
        return 2;
    QFile file(QString::fromLocal8Bit(path));
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size() ? 0 : 1;
}

long minorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

/// `handedOver`: the parse took the input and freed it, which is no part of what its lists keep.
template <typename Parse>
int measure(const char *kind, qint64 inputBytes, qint64 startKb, Parse parse, bool handedOver = false)
{
    const qint64 beforeKb = statusKb("VmRSS:");
    const qint64 beforeHeap = heapBytes();
    if (!resetPeak())
        return 1;
    const long faultsBefore = minorFaults();
    const auto started = std::chrono::steady_clock::now();
    const qsizetype items = parse();
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - started;
    const long faults = minorFaults() - faultsBefore;
    const qint64 peakKb = statusKb("VmHWM:");
    const qint64 keptHeap = heapBytes() - beforeHeap + (handedOver ? inputBytes : 0);
    const double inputMb = double(inputBytes) / (1024.0 * 1024.0);
    std::printf("%s items=%lld input_MB=%.1f first_ms=%.1f page_faults=%ld models_B_per_item=%.0f peak_MB=%.1f "
                "peak_x_input=%.2f process_peak_x_input=%.2f\n",
                kind, (long long)items, inputMb, elapsed.count(), faults,
                items ? double(keptHeap) / double(items) : 0.0, double(peakKb - beforeKb) / 1024.0,
                double(peakKb - beforeKb) / 1024.0 / inputMb, double(peakKb - startKb) / 1024.0 / inputMb);
    return 0;
}

int parseFile(const char *kind, const char *path)
{
    const qint64 startKb = statusKb("VmRSS:");
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    // As the network layer hands it over: with a little room at the end for the JSON reader.
    QByteArray input;
    input.reserve(file.size() + 64);
    input.append(file.readAll());
    const qint64 inputBytes = input.size();
    // The parsers get the reply as their own, as the network layer hands it over.
    const auto jobOf = [](QByteArray text) {
        return ParseJob{std::move(text), QStringLiteral("http://panel.example-iptv.net:8080"), QStringLiteral("nutzer"),
                        QStringLiteral("geheim")};
    };
    // The lists are kept until the figures are taken.
    if (!std::strcmp(kind, "live-qt")) {
        QList<PlainChannel> list;
        const QString prefix = QStringLiteral("http://panel.example-iptv.net:8080/live/nutzer/geheim/");
        return measure(kind, inputBytes, startKb, [&] { return (list = liveWithPlainQt(input, prefix)).size(); });
    }
    if (!std::strcmp(kind, "live") || !std::strcmp(kind, "live-pretty")) {
        ProviderResult<QList<LiveChannel>> list;
        return measure(
            kind, inputBytes, startKb, [&] { return (list = parseLiveList(jobOf(std::move(input)))).value.size(); },
            true);
    }
    if (!std::strcmp(kind, "vod")) {
        ProviderResult<QList<VodItem>> list;
        return measure(
            kind, inputBytes, startKb, [&] { return (list = parseVodList(jobOf(std::move(input)))).value.size(); },
            true);
    }
    if (!std::strcmp(kind, "series")) {
        ProviderResult<QList<SeriesItem>> list;
        return measure(
            kind, inputBytes, startKb, [&] { return (list = parseSeriesList(jobOf(std::move(input)))).value.size(); },
            true);
    }
    if (!std::strcmp(kind, "m3u")) {
        M3uContent content;
        return measure(kind, inputBytes, startKb, [&] {
            content = parseM3u(input);
            qsizetype episodes = 0;
            for (const QList<Episode> &list : content.episodes)
                episodes += list.size();
            return content.liveChannels.size() + content.films.size() + episodes;
        });
    }
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 5 && !std::strcmp(argv[1], "generate"))
        return generate(argv[2], std::atoi(argv[3]), argv[4]);
    if (argc == 4 && !std::strcmp(argv[1], "parse"))
        return parseFile(argv[2], argv[3]);
    std::fprintf(stderr,
                 "usage: %s generate <kind> <count> <file> | parse <kind> <file>\n"
                 "  kinds: live live-pretty live-qt vod series m3u\n",
                 argv[0]);
    return 2;
}
