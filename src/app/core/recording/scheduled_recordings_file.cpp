/*
 * Converts the schedule between its JSON text and entries, and moves old entries from a fixed
 * address to a stream id. read() is lenient with single elements, which it drops or fills with
 * defaults, but refuses a text that is no array. Addresses pass through as stored text, so opening
 * and sealing are left to the caller.
 */
#include "core/recording/scheduled_recordings_file.h"

#include <QRegularExpression>

#include <nlohmann/json.hpp>

#include <climits>
#include <cmath>

namespace tolvek::schedulefile {

namespace {

using Json = nlohmann::ordered_json;

QString text(const Json &object, const char *key)
{
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? QString::fromStdString(found->get<std::string>()) : QString();
}

std::optional<qint64> ganzzahl(const Json &object, const char *key)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_number())
        return std::nullopt;
    if (found->is_number_float()) {
        const double value = found->get<double>();
        if (!std::isfinite(value) || std::abs(value) > 9.0e15)
            return std::nullopt;
        return qint64(std::trunc(value));
    }
    return found->is_number_unsigned() ? qint64(std::min<quint64>(found->get<quint64>(), quint64(LLONG_MAX)))
                                       : found->get<qint64>();
}

std::optional<ScheduledRecording> entry(const Json &element)
{
    if (!element.is_object())
        return std::nullopt;
    const auto id = element.find("id");
    const std::optional<qint64> start = ganzzahl(element, "start");
    const std::optional<qint64> end = ganzzahl(element, "end");
    if (id == element.end() || !id->is_string() || !start || !end)
        return std::nullopt;
    ScheduledRecording out;
    out.id = QString::fromStdString(id->get<std::string>());
    out.channelName = text(element, "channelName");
    out.streamId = ganzzahl(element, "streamId").value_or(0);
    out.streamUrl = text(element, "streamUrl");
    // Only a missing or non-text title is replaced; an empty one stays empty.
    const auto title = element.find("title");
    out.title = title != element.end() && title->is_string() ? QString::fromStdString(title->get<std::string>())
                                                             : QStringLiteral("Aufnahme");
    out.start = QDateTime::fromMSecsSinceEpoch(*start);
    out.end = QDateTime::fromMSecsSinceEpoch(*end);
    return out;
}

} // namespace

std::optional<QList<ScheduledRecording>> read(const QString &text)
{
    // Parsing without exceptions turns broken JSON into a discarded value, which is not an array
    // and so ends in the same refusal.
    const Json file = Json::parse(text.toStdString(), nullptr, false);
    if (!file.is_array())
        return std::nullopt;
    QList<ScheduledRecording> entries;
    for (const Json &element : file)
        if (std::optional<ScheduledRecording> taken = entry(element))
            entries.append(std::move(*taken));
    return entries;
}

bool aufStreamIdUmstellen(ScheduledRecording &entry)
{
    if (entry.streamId == 0 && !entry.streamUrl.isEmpty()) {
        static const QRegularExpression live(QStringLiteral("/live/[^/]+/[^/]+/(\\d+)\\.ts"));
        const QRegularExpressionMatch match = live.match(entry.streamUrl.text());
        if (match.hasMatch()) {
            // An address ending in "/live/u/p/42.ts" gives stream id 42 and is cleared. With
            // "0.ts", or digits too long for qint64, the id is 0 and the address stays, so the
            // entry can still be recorded.
            entry.streamId = match.captured(1).toLongLong();
            if (entry.streamId > 0)
                entry.streamUrl = QString();
        }
    }
    return entry.streamId != 0 || !entry.streamUrl.isEmpty() || !entry.streamUrl.unopened().isEmpty();
}

QString write(const QList<ScheduledRecording> &entries)
{
    Json file = Json::array();
    for (const ScheduledRecording &entry : entries) {
        Json element = Json::object();
        element["id"] = entry.id.toStdString();
        element["channelName"] = entry.channelName.toStdString();
        element["streamId"] = entry.streamId;
        // Left out when empty; read() turns the missing key back into an empty address.
        if (!entry.streamUrl.isEmpty())
            element["streamUrl"] = entry.streamUrl.text().toStdString();
        element["title"] = entry.title.toStdString();
        element["start"] = entry.start.toMSecsSinceEpoch();
        element["end"] = entry.end.toMSecsSinceEpoch();
        file.push_back(std::move(element));
    }
    return QString::fromStdString(file.dump());
}

} // namespace tolvek::schedulefile
