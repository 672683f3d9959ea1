#include "core/source/stalker_replies.h"
#include "named_items.h"

#include <cstddef>
#include <cstdint>

namespace {

using namespace tolvek;

template <typename Item> void checkNames(const QList<Item> &items, QString (Item::*name)() const, qsizetype room)
{
    if (items.size() > room)
        __builtin_trap();
    fuzz::trapUnlessNamed(items, name);
}

} // namespace

// Any bytes as a reply to every portal call: no reader may crash, hang or read outside the reply, the lists keep
// only items with a name and never more than the room they were given, and a wrapped address is always the
// portal's.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray reply(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString base = QStringLiteral("http://portal.example/stalker_portal");
    constexpr qsizetype kRoom = 5;

    (void)stalker::readToken(reply);
    (void)stalker::readLink(reply);
    if (const auto channels = stalker::readChannels(reply, base, kRoom)) {
        checkNames(channels->items, &LiveChannel::name, kRoom);
        for (const LiveChannel &channel : channels->items)
            if (!channel.url().startsWith(stalker::kScheme))
                __builtin_trap();
    }
    if (const auto categories = stalker::readCategories(reply))
        for (const VodCategory &category : *categories)
            if (category.id.isEmpty() || category.name.isEmpty() || category.id == QLatin1String("*"))
                __builtin_trap();
    const stalker::FilmPage films = stalker::readFilmPage(reply, base, kRoom);
    checkNames(films.films, &VodItem::title, kRoom);
    const stalker::SeriesPage series = stalker::readSeriesPage(reply, base, kRoom);
    checkNames(series.series, &SeriesItem::title, kRoom);
    if (!series.head.read && !series.series.isEmpty())
        __builtin_trap();
    return 0;
}
