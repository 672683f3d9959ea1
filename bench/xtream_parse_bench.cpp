#include "core/xtream/xtream_parsers.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <functional>

// Parsing the big player-API lists from reply bytes to models, against the same work done with Qt's JSON
// reader. Peak memory is the growth of the resident set while one parse runs, taken from the kernel's
// high-water mark after resetting it; "models" is what the finished list keeps.

namespace {

using namespace tolvek;

const QString kBase = QStringLiteral("http://panel.example-iptv.net:8080");

// Shaped like real panel replies: every field a panel sends, numbers partly as strings, escaped slashes.
QByteArray liveReply(int count)
{
    QByteArray out = "[";
    for (int i = 1; i <= count; ++i) {
        const QByteArray n = QByteArray::number(i);
        const QByteArray category = QByteArray::number(100 + i % 120);
        if (i > 1)
            out += ',';
        out += R"({"num":)" + n + R"(,"name":"DE: Sender )" + n + R"( HD","stream_type":"live","stream_id":)" + n +
               R"(,"stream_icon":"http:\/\/picon.example-cdn.net\/logos\/de\/sender_)" + n +
               R"(.png","epg_channel_id":"sender)" + n + R"(.de","added":"1600000000","is_adult":"0","category_id":")" +
               category + R"(","category_ids":[)" + category + R"(],"custom_sid":"","tv_archive":)" +
               QByteArray(i % 3 ? "0" : "1") + R"(,"direct_source":"","tv_archive_duration":"7","thumbnail":""})";
    }
    out += "]";
    return out;
}

QByteArray vodReply(int count)
{
    QByteArray out = "[";
    for (int i = 1; i <= count; ++i) {
        const QByteArray n = QByteArray::number(i);
        const QByteArray category = QByteArray::number(200 + i % 80);
        if (i > 1)
            out += ',';
        out += R"~({"num":)~" + n + R"~(,"name":"Ein Film Nummer )~" + n +
               R"~( (2019)","stream_type":"movie","stream_id":")~" + n +
               R"~(","stream_icon":"https:\/\/image.tmdb.org\/t\/p\/w600_and_h900_bestv2\/poster)~" + n +
               R"~(.jpg","rating":"7.2","rating_5based":3.6,"tmdb":")~" + QByteArray::number(10000 + i) +
               R"~(","trailer":"","added":"1600000000","is_adult":0,"category_id":")~" + category +
               R"~(","category_ids":[)~" + category +
               R"~(],"container_extension":"mkv","custom_sid":null,"direct_source":""})~";
    }
    out += "]";
    return out;
}

// The reply as it leaves the network layer, with the little room at its end that the parser reads into.
QByteArray asReceived(QByteArray text)
{
    text.reserve(text.size() + 64);
    return text;
}

ParseJob jobFor(const QByteArray &text)
{
    return ParseJob{text, kBase, QStringLiteral("nutzer"), QStringLiteral("geheim")};
}

qint64 statusKb(const char *field)
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : file.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// Runs `parse` once and records its peak memory and what its result keeps, in MB and relative to the input.
void measureMemory(benchmark::State &state, qint64 inputBytes, const std::function<void()> &parseAndKeep,
                   const std::function<void()> &dropKept)
{
    malloc_trim(0);
    QFile reset(QStringLiteral("/proc/self/clear_refs"));
    if (!reset.open(QIODevice::WriteOnly) || reset.write("5") != 1)
        return;
    reset.close();
    const qint64 before = statusKb("VmRSS:");
    parseAndKeep();
    const qint64 peak = statusKb("VmHWM:") - before;
    const qint64 kept = statusKb("VmRSS:") - before;
    dropKept();
    const double inputMb = double(inputBytes) / (1024.0 * 1024.0);
    state.counters["input_MB"] = inputMb;
    state.counters["peak_MB"] = double(peak) / 1024.0;
    state.counters["models_MB"] = double(kept) / 1024.0;
    state.counters["peak_x_input"] = double(peak) / 1024.0 / inputMb;
    state.counters["working_x_input"] = double(peak - kept) / 1024.0 / inputMb;
}

QList<LiveChannel> liveWithQt(const QByteArray &text)
{
    QList<LiveChannel> out;
    const QJsonArray array = QJsonDocument::fromJson(text).array();
    out.reserve(array.size());
    const QString prefix = kBase + QStringLiteral("/live/nutzer/geheim/");
    for (const QJsonValue &element : array) {
        const QJsonObject object = element.toObject();
        const QJsonValue id = object.value(QLatin1String("stream_id"));
        const qint64 streamId = id.isString() ? id.toString().toLongLong() : id.toInteger();
        const QString name = object.value(QLatin1String("name")).toString().trimmed();
        if (streamId == 0 || name.isEmpty())
            continue;
        LiveChannel channel{
            .streamId = streamId, .name = name, .url = prefix + QString::number(streamId) + QStringLiteral(".ts")};
        const QJsonValue icon = object.value(QLatin1String("stream_icon"));
        if (icon.isString())
            channel.logo = icon.toString();
        const QJsonValue category = object.value(QLatin1String("category_id"));
        if (!category.isUndefined() && !category.isNull())
            channel.categoryId = category.isString() ? category.toString() : QString::number(category.toInteger());
        const QJsonValue archive = object.value(QLatin1String("tv_archive"));
        channel.archive = archive.isString() ? archive.toString() == QLatin1String("1") : archive.toInteger() == 1;
        out.append(std::move(channel));
    }
    return out;
}

QList<VodItem> vodWithQt(const QByteArray &text)
{
    QList<VodItem> out;
    const QJsonArray array = QJsonDocument::fromJson(text).array();
    out.reserve(array.size());
    const QString prefix = kBase + QStringLiteral("/movie/nutzer/geheim/");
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
        VodItem item{.streamId = streamId,
                     .title = name,
                     .url = prefix + QString::number(streamId) + QLatin1Char('.') + extension};
        item.icon = object.value(QLatin1String("stream_icon")).toString();
        item.categoryId = object.value(QLatin1String("category_id")).toString();
        item.rating = object.value(QLatin1String("rating")).toString().toDouble();
        item.tmdbId = object.value(QLatin1String("tmdb")).toString().toInt();
        item.added = QDateTime::fromSecsSinceEpoch(object.value(QLatin1String("added")).toString().toLongLong());
        out.append(std::move(item));
    }
    return out;
}

template <typename Item>
void runParse(benchmark::State &state, const QByteArray &input, const std::function<QList<Item>()> &parse)
{
    QList<Item> kept;
    measureMemory(
        state, input.size(), [&] { kept = parse(); }, [&] { kept = {}; });
    qsizetype items = 0;
    for (auto _ : state) {
        const QList<Item> list = parse();
        items = list.size();
        benchmark::DoNotOptimize(list.constData());
    }
    state.SetItemsProcessed(state.iterations() * items);
    state.SetBytesProcessed(state.iterations() * input.size());
}

} // namespace

static void BM_XtreamLiveList(benchmark::State &state)
{
    const QByteArray input = asReceived(liveReply(int(state.range(0))));
    runParse<LiveChannel>(state, input, [&] { return parseLiveList(jobFor(input)).value_or(QList<LiveChannel>()); });
}
BENCHMARK(BM_XtreamLiveList)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond);

// Pretty-printed replies do not split into pieces and are read whole.
static void BM_XtreamLiveListPretty(benchmark::State &state)
{
    QByteArray pretty = liveReply(int(state.range(0)));
    pretty.replace("},{", "\n  },\n  {").replace(",\"", ",\n    \"").replace("\":", "\": ");
    const QByteArray input = asReceived(pretty);
    runParse<LiveChannel>(state, input, [&] { return parseLiveList(jobFor(input)).value_or(QList<LiveChannel>()); });
}
BENCHMARK(BM_XtreamLiveListPretty)->Arg(100000)->Unit(benchmark::kMillisecond);

static void BM_XtreamLiveListQtJson(benchmark::State &state)
{
    const QByteArray input = asReceived(liveReply(int(state.range(0))));
    runParse<LiveChannel>(state, input, [&] { return liveWithQt(input); });
}
BENCHMARK(BM_XtreamLiveListQtJson)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond);

static void BM_XtreamVodList(benchmark::State &state)
{
    const QByteArray input = asReceived(vodReply(int(state.range(0))));
    runParse<VodItem>(state, input, [&] { return parseVodList(jobFor(input)).value_or(QList<VodItem>()); });
}
BENCHMARK(BM_XtreamVodList)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond);

static void BM_XtreamVodListQtJson(benchmark::State &state)
{
    const QByteArray input = asReceived(vodReply(int(state.range(0))));
    runParse<VodItem>(state, input, [&] { return vodWithQt(input); });
}
BENCHMARK(BM_XtreamVodListQtJson)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond);
