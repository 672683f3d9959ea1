#include "catalog_inputs.h"
#include "core/models/catalog_arena_builder.h"
#include "core/source/stalker_replies.h"
#include "core/xtream/xtream_parsers.h"
#include "process_memory.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <simdjson.h>

#include <algorithm>
#include <functional>
#include <vector>

// Parsing the big player-API lists from reply bytes to models, against the same work done with Qt's JSON
// reader. Peak memory is the growth of the resident set while one parse runs, taken from the kernel's
// high-water mark after resetting it; "models" is what the finished list keeps. These are warm figures: the
// first use in a fresh process is tolvek_first_use's (bench/first_use.sh).

namespace {

using namespace tolvek;

const QString kBase = QStringLiteral("http://panel.example-iptv.net:8080");

// A reply of its own, as the network layer hands it over to the parser.
QByteArray ownCopy(const QByteArray &text)
{
    QByteArray copy;
    copy.reserve(text.size() + 64);
    copy.append(text.constData(), text.size());
    return copy;
}

ParseJob jobFor(QByteArray text)
{
    return ParseJob{std::move(text), kBase, QStringLiteral("nutzer"), QStringLiteral("geheim")};
}

// Runs `parse` once and records its peak memory and what its result keeps, in MB and relative to the input,
// and the heap its result keeps per item.
void measureMemory(benchmark::State &state, qint64 inputBytes, const std::function<qsizetype()> &parseAndKeep,
                   const std::function<void()> &dropKept)
{
    malloc_trim(0);
    if (!bench::resetPeak())
        return;
    const qint64 before = bench::statusKb("VmRSS:");
    const qint64 heapBefore = bench::heapBytes();
    const qsizetype items = parseAndKeep();
    const qint64 keptHeap = bench::heapBytes() - heapBefore;
    const qint64 peak = bench::statusKb("VmHWM:") - before;
    const qint64 kept = bench::statusKb("VmRSS:") - before;
    dropKept();
    const double inputMb = double(inputBytes) / (1024.0 * 1024.0);
    state.counters["input_MB"] = inputMb;
    state.counters["peak_MB"] = double(peak) / 1024.0;
    state.counters["models_MB"] = double(kept) / 1024.0;
    state.counters["peak_x_input"] = double(peak) / 1024.0 / inputMb;
    state.counters["working_x_input"] = double(peak - kept) / 1024.0 / inputMb;
    state.counters["models_B_per_item"] = items ? double(keptHeap) / double(items) : 0.0;
}

QList<LiveChannel> liveWithQt(const QByteArray &text)
{
    QList<LiveChannel> out;
    const QJsonArray array = QJsonDocument::fromJson(text).array();
    out.reserve(array.size());
    CatalogArenaBuilder arena(kBase + QStringLiteral("/live/nutzer/geheim/"));
    const ArenaText extension = arena.sharedText("ts");
    for (const QJsonValue &element : array) {
        const QJsonObject object = element.toObject();
        const QJsonValue id = object.value(QLatin1String("stream_id"));
        const qint64 streamId = id.isString() ? id.toString().toLongLong() : id.toInteger();
        const QString name = object.value(QLatin1String("name")).toString().trimmed();
        if (streamId == 0 || name.isEmpty())
            continue;
        LiveChannel::Parts parts{.streamId = streamId, .name = arena.text(QStringView(name)), .address = extension};
        const QJsonValue icon = object.value(QLatin1String("stream_icon"));
        if (icon.isString())
            parts.logo = arena.text(QStringView(icon.toString()));
        const QJsonValue category = object.value(QLatin1String("category_id"));
        if (!category.isUndefined() && !category.isNull())
            parts.categoryId =
                arena.shared(category.isString() ? category.toString() : QString::number(category.toInteger()));
        const QJsonValue archive = object.value(QLatin1String("tv_archive"));
        parts.archive = archive.isString() ? archive.toString() == QLatin1String("1") : archive.toInteger() == 1;
        out.append(LiveChannel(arena, parts));
    }
    return out;
}

QList<VodItem> vodWithQt(const QByteArray &text)
{
    QList<VodItem> out;
    const QJsonArray array = QJsonDocument::fromJson(text).array();
    out.reserve(array.size());
    CatalogArenaBuilder arena(kBase + QStringLiteral("/movie/nutzer/geheim/"));
    for (const QJsonValue &element : array) {
        const QJsonObject object = element.toObject();
        const QJsonValue id = object.value(QLatin1String("stream_id"));
        const qint64 streamId = id.isString() ? id.toString().toLongLong() : id.toInteger();
        const QString name = object.value(QLatin1String("name")).toString().trimmed();
        if (streamId == 0 || name.isEmpty())
            continue;
        QString extension = object.value(QLatin1String("container_extension")).toString().trimmed();
        if (extension.isEmpty())
            extension = QStringLiteral("mp4");
        const QByteArray extensionBytes = extension.toUtf8();
        out.append(VodItem(
            arena,
            {.streamId = streamId,
             .title = arena.text(QStringView(name)),
             .address = arena.sharedText(std::string_view(extensionBytes.constData(), size_t(extensionBytes.size()))),
             .icon = arena.text(QStringView(object.value(QLatin1String("stream_icon")).toString())),
             .addedSecs = object.value(QLatin1String("added")).toString().toLongLong(),
             .rating = object.value(QLatin1String("rating")).toString().toDouble(),
             .tmdbId = object.value(QLatin1String("tmdb")).toString().toInt(),
             .categoryId = arena.shared(object.value(QLatin1String("category_id")).toString())}));
    }
    return out;
}

// Each timed run parses a reply of its own, copied before the clock runs.
template <typename Item>
void runParse(benchmark::State &state, const QByteArray &input, const std::function<QList<Item>(QByteArray)> &parse)
{
    // The memory figures take the reply shared with the caller, so that freeing it does not count against the
    // models; the parser then copies its pieces, which needs more than reading a reply of its own in place.
    QList<Item> kept;
    measureMemory(
        state, input.size(),
        [&] {
            kept = parse(input);
            return kept.size();
        },
        [&] { kept = {}; });
    qsizetype items = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QByteArray text = ownCopy(input);
        state.ResumeTiming();
        const QList<Item> list = parse(std::move(text));
        items = list.size();
        benchmark::DoNotOptimize(list.constData());
    }
    state.SetItemsProcessed(state.iterations() * items);
    state.SetBytesProcessed(state.iterations() * input.size());
}

} // namespace

static void BM_XtreamLiveList(benchmark::State &state)
{
    const QByteArray input = bench::liveReply(int(state.range(0)));
    runParse<LiveChannel>(state, input, [](QByteArray text) { return parseLiveList(jobFor(std::move(text))).value; });
}
BENCHMARK(BM_XtreamLiveList)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);

// The same list with one name in Latin-1 and one with an escaped lone surrogate, in its middle: the reply is read,
// fails, is mended and read again. What a panel that writes one name wrongly costs against a clean reply.
static void BM_XtreamLiveListOneNameNotUtf8(benchmark::State &state)
{
    QByteArray input = bench::liveReply(int(state.range(0)));
    const QByteArray middle = "\"DE: Sender " + QByteArray::number(state.range(0) / 2) + " HD\"";
    input.replace(input.indexOf(middle), middle.size(), "\"DE: Caf\xE9 M\xFCnchen HD\"");
    const QByteArray later = "\"DE: Sender " + QByteArray::number(state.range(0) / 2 + 1) + " HD\"";
    input.replace(input.indexOf(later), later.size(), "\"DE: Sender \\udc00 HD\"");
    runParse<LiveChannel>(state, input, [](QByteArray text) { return parseLiveList(jobFor(std::move(text))).value; });
}
BENCHMARK(BM_XtreamLiveListOneNameNotUtf8)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Pretty-printed replies split into pieces as compact ones do; they only have more white space to skip.
static void BM_XtreamLiveListPretty(benchmark::State &state)
{
    const QByteArray input = bench::prettyPrinted(bench::liveReply(int(state.range(0))));
    runParse<LiveChannel>(state, input, [](QByteArray text) { return parseLiveList(jobFor(std::move(text))).value; });
}
BENCHMARK(BM_XtreamLiveListPretty)->Arg(100000)->Unit(benchmark::kMillisecond);

// The kernels of the JSON reader that this processor runs, the portable one first; a benchmark's argument
// picks one and makes it the active one while the benchmark runs (the label names it). Kernels the processor
// lacks are skipped.
class BenchKernel
{
public:
    explicit BenchKernel(benchmark::State &state) : m_saved(simdjson::get_active_implementation())
    {
        std::vector<const simdjson::implementation *> supported;
        for (const simdjson::implementation *implementation : simdjson::get_available_implementations()) {
            if (implementation->supported_by_runtime_system())
                supported.insert(implementation->name() == "fallback" ? supported.begin() : supported.end(),
                                 implementation);
        }
        if (size_t(state.range(0)) >= supported.size()) {
            state.SkipWithError("this processor has fewer kernels");
            return;
        }
        simdjson::get_active_implementation() = supported[size_t(state.range(0))];
        state.SetLabel(supported[size_t(state.range(0))]->name());
        m_runs = true;
    }
    ~BenchKernel() { simdjson::get_active_implementation() = m_saved; }
    BenchKernel(const BenchKernel &) = delete;
    BenchKernel &operator=(const BenchKernel &) = delete;

    bool runs() const { return m_runs; }

private:
    const simdjson::implementation *m_saved;
    bool m_runs = false;
};

// The fastest of the repetitions: on a shared machine the host's load slows whole stretches of runs.
static double fastestRepetition(const std::vector<double> &times)
{
    return times.empty() ? 0.0 : *std::min_element(times.begin(), times.end());
}

// The warm parse of 10^5 live channels with each kernel.
static void BM_XtreamLiveListPerKernel(benchmark::State &state)
{
    const BenchKernel kernel(state);
    if (!kernel.runs())
        return;
    const QByteArray input = bench::liveReply(100000);
    runParse<LiveChannel>(state, input, [](QByteArray text) { return parseLiveList(jobFor(std::move(text))).value; });
}
BENCHMARK(BM_XtreamLiveListPerKernel)
    ->DenseRange(0, 3)
    ->ComputeStatistics("min", fastestRepetition)
    ->Unit(benchmark::kMillisecond);

// The small replies: a panel's 1000 categories, a portal's 10^4 channels and one page of its films, each with
// every kernel. The portal's replies are read with the JSON reader's document, which follows the active
// kernel by itself.
template <typename Read> void runSmallReply(benchmark::State &state, const QByteArray &input, Read read)
{
    const BenchKernel kernel(state);
    if (!kernel.runs())
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(read(input));
    state.SetBytesProcessed(state.iterations() * input.size());
}

static void BM_XtreamCategoriesPerKernel(benchmark::State &state)
{
    runSmallReply(state, bench::categoryReply(1000),
                  [](const QByteArray &text) { return readCategories(text).value.size(); });
}
BENCHMARK(BM_XtreamCategoriesPerKernel)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

static void BM_PortalChannelsPerKernel(benchmark::State &state)
{
    runSmallReply(state, bench::portalChannels(10000), [](const QByteArray &text) {
        return stalker::readChannels(text, QStringLiteral("http://portal.example"), 1 << 20)->items.size();
    });
}
BENCHMARK(BM_PortalChannelsPerKernel)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

static void BM_PortalFilmPagePerKernel(benchmark::State &state)
{
    runSmallReply(state, bench::portalFilmPage(14), [](const QByteArray &text) {
        return stalker::readFilmPage(text, QStringLiteral("http://portal.example"), 1000).films.size();
    });
}
BENCHMARK(BM_PortalFilmPagePerKernel)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

static void BM_XtreamLiveListQtJson(benchmark::State &state)
{
    const QByteArray input = bench::liveReply(int(state.range(0)));
    runParse<LiveChannel>(state, input, [](const QByteArray &text) { return liveWithQt(text); });
}
BENCHMARK(BM_XtreamLiveListQtJson)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond);

static void BM_XtreamVodList(benchmark::State &state)
{
    const QByteArray input = bench::vodReply(int(state.range(0)));
    runParse<VodItem>(state, input, [](QByteArray text) { return parseVodList(jobFor(std::move(text))).value; });
}
BENCHMARK(BM_XtreamVodList)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);

static void BM_XtreamVodListQtJson(benchmark::State &state)
{
    const QByteArray input = bench::vodReply(int(state.range(0)));
    runParse<VodItem>(state, input, [](const QByteArray &text) { return vodWithQt(text); });
}
BENCHMARK(BM_XtreamVodListQtJson)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond);
