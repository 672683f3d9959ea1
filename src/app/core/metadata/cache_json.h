#pragma once

#include "core/metadata/cache_entries.h"
#include "core/metadata/cache_file.h"

#include <QHash>
#include <QString>

#include <optional>

// The JSON of the metadata caches' files: one object whose members are the entries. Run on worker threads.

// The members stand in the order the entries were put, the oldest first, so that a cache read back keeps their ages.

namespace tolvek {

using IntegerEntries = CacheEntries<QString, int>;
using TextEntries = CacheEntries<qint64, QString>;
using TextMembers = CacheEntries<QString, QString>;

/// The members of a JSON object whose values are integers that fit an `int`, under their names as they stand;
/// none when the text is not a JSON object.
std::optional<IntegerEntries> readIntegerMembers(const QString &text);
/// The members of a JSON object whose names are decimal integers and whose values are texts; none when the text is
/// not a JSON object.
std::optional<TextEntries> readTextsById(const QString &text);

/// The members of a JSON object whose values are texts, under their names as they stand; none when the text is not
/// a JSON object.
std::optional<TextMembers> readTextMembers(const QString &text);

/// One JSON object of the entries.
QString writeIntegerMembers(const IntegerEntries &entries);
/// One JSON object of the entries, the ids written as decimal names.
QString writeTextsById(const TextEntries &entries);
/// One JSON object of the entries.
QString writeTextMembers(const TextMembers &entries);

/// Puts the entries that reached `into` while its file was read over those read from the file, which are older, and
/// keeps the result.
template <class Map> struct AdoptRead
{
    Map *into;
    Map read;
    void operator()() { into->adoptOlder(std::move(read)); }
};

/// The reader of a cache file whose entries `parse` reads into `kept`.
template <class Map> CacheFile::Reader cacheReader(Map &kept, std::optional<Map> (*parse)(const QString &))
{
    return [into = &kept, parse](const QString &text) -> std::function<void()> {
        std::optional<Map> read = parse(text);
        if (!read)
            return {};
        return AdoptRead<Map>{into, std::move(*read)};
    };
}

/// The snapshot of a cache file: a copy of `kept` (shared until the cache next changes) that `write` encodes.
template <class Map> CacheFile::Snapshot cacheSnapshot(const Map &kept, QString (*write)(const Map &))
{
    return [&kept, write] { return [copy = kept, write] { return write(copy); }; };
}

} // namespace tolvek
