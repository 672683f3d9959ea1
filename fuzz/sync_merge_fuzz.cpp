#include "core/sync/sync_merge.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

namespace {

using Json = nlohmann::ordered_json;

const char *const kNames[] = {"profiles.json", "profile_a.json", "category_order_a.json", "vpn.json"};

// The ids of a merged profile list; each may appear once only, when both sides' lists decoded.
bool idsUnique(const QString &profiles)
{
    const Json root = Json::parse(profiles.toStdString(), nullptr, false);
    if (!root.is_object() || !root.contains("profiles") || !root["profiles"].is_array())
        return true;
    std::set<std::string> seen;
    for (const Json &entry : root["profiles"])
        if (entry.is_object() && entry.contains("id") && entry["id"].is_string() &&
            !seen.insert(entry["id"].get<std::string>()).second)
            return false;
    return true;
}

bool decodesAsObject(const QString &text)
{
    return Json::parse(text.toStdString(), nullptr, false).is_object();
}

} // namespace

// The input, split at zero bytes, gives each of the four synchronised files of both sides its own text: the local
// profiles.json, profile_a.json, category_order_a.json and vpn.json, then the other side's. Merging never crashes
// or throws, in either order; it keeps every file both sides hold, drops exactly the data of a deleted profile,
// and a profile list merged from two lists holds each id once.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace tolvek;
    const QList<QByteArray> parts = QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)).split('\0');
    const auto side = [&parts](qsizetype first) {
        SyncFiles files;
        for (qsizetype i = 0; i < 4; ++i)
            files.insert(QString::fromLatin1(kNames[i]),
                         QString::fromUtf8(first + i < parts.size() ? parts[first + i] : QByteArray()));
        return files;
    };
    const SyncFiles one = side(0);
    const SyncFiles two = side(4);
    for (const auto &[local, other] : {std::pair(one, two), std::pair(two, one)}) {
        const SyncFiles merged = SyncMerge::mergeAll(local, other);
        for (const char *name : {"profiles.json", "category_order_a.json", "vpn.json"})
            if (!merged.contains(QString::fromLatin1(name)))
                __builtin_trap();
        const QString &profiles = *merged.find(QStringLiteral("profiles.json"));
        const bool deleted = SyncMerge::tombstonedIds(profiles).contains(QStringLiteral("a"));
        if (merged.contains(QStringLiteral("profile_a.json")) == deleted)
            __builtin_trap();
        const bool bothDecode = decodesAsObject(*local.find(QStringLiteral("profiles.json"))) &&
                                decodesAsObject(*other.find(QStringLiteral("profiles.json")));
        if (bothDecode && !idsUnique(profiles))
            __builtin_trap();
    }
    return 0;
}
