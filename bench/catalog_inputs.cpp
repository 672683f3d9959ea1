/*
 * Builds JSON replies and an M3U playlist as raw bytes, with names, ids and categories derived
 * from a running index. The JSON builders append one object per index and put the comma before
 * each object but the first, so a count of zero still gives valid JSON with an empty list.
 * prettyPrinted reworks the whitespace of such a compact reply, and liveWithPlainQt parses the
 * live form into records. The functions share no state and can be called in any order.
 */
#include "catalog_inputs.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace tolvek::bench {

QByteArray liveReply(int count)
{
    QByteArray out = "[";
    for (int i = 1; i <= count; ++i) {
        const QByteArray n = QByteArray::number(i);
        // Cycles through 120 categories, 100 to 219: index 119 gives 219 and index 120 is back at
        // 100.
        const QByteArray category = QByteArray::number(100 + i % 120);
        if (i > 1)
            out += ',';
        // The category is sent twice, as a text in category_id and as a bare number in
        // category_ids. Each third channel has an archive: index 3 gives tv_archive 1, indexes 1
        // and 2 give 0.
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
        // The raw strings need the ~ delimiter here because the name ends in a bracket followed by
        // a quote, which would close a plain R"( literal early.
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

QByteArray seriesReply(int count)
{
    QByteArray out = "[";
    for (int i = 1; i <= count; ++i) {
        const QByteArray n = QByteArray::number(i);
        const QByteArray category = QByteArray::number(300 + i % 60);
        if (i > 1)
            out += ',';
        // Unlike a film's stream_id, series_id is a bare number. The ~ delimiter is needed for the
        // bracket and quote after the year.
        out += R"~({"num":)~" + n + R"~(,"name":"Eine Serie Nummer )~" + n + R"~( (2018)","series_id":)~" + n +
               R"~(,"cover":"https:\/\/image.tmdb.org\/t\/p\/w600_and_h900_bestv2\/cover)~" + n +
               R"~(.jpg","plot":"Eine Kommissarin ermittelt am Hafen.",)~"
               R"~("cast":"Anna Beispiel, Bernd Muster","director":"",)~"
               R"~("genre":"Krimi \/ Drama","releaseDate":"2018-03-05","last_modified":"1600000000","rating":"7.4",)~"
               R"~("rating_5based":3.7,"backdrop_path":["https:\/\/image.tmdb.org\/t\/p\/w1280\/backdrop)~" + n +
               R"~(.jpg"],"youtube_trailer":"","episode_run_time":"45","category_id":")~" + category +
               R"~(","category_ids":[)~" + category + R"~(]})~";
    }
    out += "]";
    return out;
}

QByteArray categoryReply(int count)
{
    QByteArray out = "[";
    for (int i = 1; i <= count; ++i) {
        const QByteArray n = QByteArray::number(i);
        if (i > 1)
            out += ',';
        // The umlauts put multi-byte characters into each name, so a reader has to decode more
        // than ASCII.
        out += R"({"category_id":")" + n + R"(","category_name":"DE| Kategorie )" + n + R"( ÄÖ","parent_id":0})";
    }
    out += "]";
    return out;
}

QByteArray portalChannels(int count)
{
    // The list sits two levels down, in js.data, and total_items equals the number of elements
    // that follow.
    QByteArray out = R"({"js":{"total_items":)" + QByteArray::number(count) + R"(,"data":[)";
    for (int i = 1; i <= count; ++i) {
        const QByteArray n = QByteArray::number(i);
        if (i > 1)
            out += ',';
        out += R"({"id":")" + n + R"(","name":"DE: Sender )" + n + R"( HD","number":")" + n +
               R"(","cmd":"ffrt http:\/\/localhost\/ch\/)" + n + R"(_","logo":"sender_)" + n +
               R"(.png","tv_genre_id":")" + QByteArray::number(i % 40) + R"(","censored":"0","archive":0})";
    }
    out += "]}}";
    return out;
}

QByteArray portalFilmPage(int count)
{
    // total_items stays at 5000 whatever the count, so the reply reads as one page of a longer
    // list; the count goes into max_page_items.
    QByteArray out = R"({"js":{"total_items":5000,"max_page_items":)" + QByteArray::number(count) + R"(,"data":[)";
    for (int i = 1; i <= count; ++i) {
        const QByteArray n = QByteArray::number(i);
        if (i > 1)
            out += ',';
        out +=
            R"({"id":")" + n + R"(","name":"Ein Film )" + n + R"(","cmd":"\/media\/)" + n +
            R"(.mpg","screenshot_uri":"\/stalker_portal\/screenshots\/)" + n +
            R"(.jpg","description":"Eine lange Beschreibung des Films, wie Portale sie senden.","year":"2019","category_id":"12"})";
    }
    out += "]}}";
    return out;
}

QByteArray prettyPrinted(QByteArray reply)
{
    // Plain text replacement, not a JSON parse, so it relies on these three sequences not
    // occurring inside a value. The order matters: the first step leaves a line break after the
    // comma between elements, so the second step, which looks for a comma directly before a quote,
    // does not touch it again. The first field of an element stays on the line of its brace.
    return reply.replace("},{", "\n  },\n  {").replace(",\"", ",\n    \"").replace("\":", "\": ");
}

QList<PlainChannel> liveWithPlainQt(const QByteArray &reply, const QString &addressPrefix)
{
    QList<PlainChannel> out;
    // Input that is not valid JSON, or whose top level is not an array, gives an empty array here
    // and so an empty result.
    const QJsonArray array = QJsonDocument::fromJson(reply).array();
    out.reserve(array.size());
    for (const QJsonValue &element : array) {
        const QJsonObject object = element.toObject();
        const QJsonValue id = object.value(QLatin1String("stream_id"));
        PlainChannel channel;
        // Accepts the id as a text or a number. A missing id, or a text that is no number, becomes
        // 0 and is dropped below.
        channel.streamId = id.isString() ? id.toString().toLongLong() : id.toInteger();
        channel.name = object.value(QLatin1String("name")).toString().trimmed();
        // The name is already trimmed, so one made of blanks is skipped too. An element that is
        // not an object ends here as well, since its id reads as 0.
        if (channel.streamId == 0 || channel.name.isEmpty())
            continue;
        channel.address = addressPrefix + QString::number(channel.streamId) + QStringLiteral(".ts");
        channel.logo = object.value(QLatin1String("stream_icon")).toString();
        const QJsonValue category = object.value(QLatin1String("category_id"));
        // A numeric category is turned into text, so 103 and "103" compare equal later; a missing
        // one becomes "0".
        channel.categoryId = category.isString() ? category.toString() : QString::number(category.toInteger());
        const QJsonValue archive = object.value(QLatin1String("tv_archive"));
        channel.archive = archive.isString() ? archive.toString() == QLatin1String("1") : archive.toInteger() == 1;
        out.append(channel);
    }
    return out;
}

QByteArray playlist(int entries)
{
    QByteArray out = "#EXTM3U\n";
    // Estimates 210 bytes an entry to avoid repeated regrowth. The cast comes before the
    // multiplication so that a large count does not overflow int.
    out.reserve(qsizetype(entries) * 210);
    const QByteArray host = "http://provider.example:8080";
    for (int i = 0; i < entries; ++i) {
        const QByteArray n = QByteArray::number(i);
        const QByteArray logo = "https://img.example/t/p/w300/" + QByteArray::number(qHash(n), 36) + ".jpg";
        QByteArray title, group, address;
        // Each run of 20 entries holds 12 live channels (remainders 0 to 11), 5 films (12 to 16)
        // and 3 episodes (17 to 19), so the kinds are interleaved throughout the playlist.
        if (i % 20 < 12) {
            title = "DE: Sender " + n + (i % 3 ? " HD" : " FHD");
            group = "DE | Sender " + QByteArray::number(i / 500);
            address = host + "/u53r/p4ss/" + n + ".ts";
        } else if (i % 20 < 17) {
            // Years run from 1950 to 2019: entry 12 is "DE - Der Film 12 (1962)".
            title = "DE - Der Film " + n + " (" + QByteArray::number(1950 + i % 70) + ")";
            group = "DE | Filme " + QByteArray::number(i / 2000);
            address = host + "/movie/u53r/p4ss/" + n + ".mkv";
        } else {
            // Forty consecutive entries share a series number, which makes six episodes a series.
            // Entry 17 becomes "DE - Serie 0 S03 E0": 17 / 40 is 0, 1 + 17 % 3 is 3 and 17 % 17 is
            // 0.
            title = "DE - Serie " + QByteArray::number(i / 40) + " S0" + QByteArray::number(1 + i % 3) + " E" +
                    QByteArray::number(i % 17);
            group = "DE | Serien " + QByteArray::number(i / 4000);
            address = host + "/series/u53r/p4ss/" + n + ".mp4";
        }
        // Films and episodes carry an empty tvg-id. The title appears twice, as tvg-name and after
        // the comma, and the address follows on its own line.
        out += "#EXTINF:-1 tvg-id=\"" + (i % 20 < 12 ? "sender" + n + ".de" : QByteArray()) + "\" tvg-name=\"" + title +
               "\" tvg-logo=\"" + logo + "\" group-title=\"" + group + "\"," + title + "\n" + address + "\n";
    }
    return out;
}

} // namespace tolvek::bench
