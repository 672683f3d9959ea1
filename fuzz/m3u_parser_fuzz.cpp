#include "core/source/m3u_parser.h"

#include <cstddef>
#include <cstdint>

// Any bytes: the parser must neither crash nor read outside its input, and both readers must agree on the
// number of entries.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));
    const QList<tolvek::M3uEntry> entries = tolvek::parseM3uEntries(bytes);
    const tolvek::M3uContent content = tolvek::parseM3u(bytes);
    qsizetype episodes = 0;
    for (const QList<tolvek::Episode> &list : content.episodes)
        episodes += list.size();
    if (content.liveChannels.size() + content.films.size() + episodes != entries.size())
        __builtin_trap();
    for (const char16_t *kind : {u"live", u"vod", u"series"})
        tolvek::categoriesFor(content, kind);
    return 0;
}
