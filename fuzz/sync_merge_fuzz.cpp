#include "core/sync/sync_merge.h"

#include <cstddef>
#include <cstdint>

// Any two texts, split at the first zero byte, as the local and the other side of every kind of synchronised file:
// merging never crashes or throws, in either order, and keeps every file that is not the data of a deleted profile.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace tolvek;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype split = bytes.indexOf('\0');
    const QString first = QString::fromUtf8(split < 0 ? bytes : bytes.left(split));
    const QString second = split < 0 ? QString() : QString::fromUtf8(bytes.mid(split + 1));

    const auto set = [](const QString &text) {
        SyncFiles files;
        for (const char *name : {"profiles.json", "profile_a.json", "category_order_a.json", "vpn.json"})
            files.insert(QString::fromLatin1(name), text);
        return files;
    };
    for (const auto &[local, other] : {std::pair(first, second), std::pair(second, first)}) {
        const SyncFiles merged = SyncMerge::mergeAll(set(local), set(other));
        for (const char *name : {"profiles.json", "category_order_a.json", "vpn.json"})
            if (!merged.contains(QString::fromLatin1(name)))
                __builtin_trap();
        const bool deleted =
            SyncMerge::tombstonedIds(*merged.find(QStringLiteral("profiles.json"))).contains(QStringLiteral("a"));
        if (merged.contains(QStringLiteral("profile_a.json")) == deleted)
            __builtin_trap();
    }
    return 0;
}
