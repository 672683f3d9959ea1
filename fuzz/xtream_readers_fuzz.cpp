#include "core/xtream/xtream_parsers.h"
#include "named_items.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>

namespace {

using namespace tolvek;

template <typename Item> void checkList(const ProviderResult<QList<Item>> &items, QString (Item::*name)() const)
{
    // A failure holds no items.
    if (!items.ok() && !items.value.isEmpty())
        __builtin_trap();
    fuzz::trapUnlessNamed(items.value, name);
}

} // namespace

// Any bytes as a reply to every player-API request: no reader may crash, hang or read outside the reply, and
// the lists keep only elements with a name.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray reply(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto job = [&] {
        return ParseJob{reply, QStringLiteral("http://panel.example:8080"), QStringLiteral("u"), QStringLiteral("p")};
    };
    checkList(parseLiveList(job()), &LiveChannel::name);
    checkList(parseVodList(job()), &VodItem::title);
    checkList(parseSeriesList(job()), &SeriesItem::title);

    const ProviderResult<QList<VodCategory>> categories = readCategories(reply);
    for (const VodCategory &category : categories.value) {
        if (category.name.isEmpty())
            __builtin_trap();
    }
    XtreamConfig config;
    config.baseUrl = QStringLiteral("http://panel.example:8080");
    (void)readSeriesDetails(reply, config);
    (void)readShortEpg(reply);
    (void)readAccount(reply);
    const ProviderResult<nlohmann::json> info = readVodInfo(reply);
    if (info.ok())
        (void)vodDetailsFrom(VodItem({.streamId = 1, .title = QStringLiteral("Film")}), info.value);
    return 0;
}
