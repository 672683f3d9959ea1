#pragma once

#include <QDate>
#include <QString>

#include <optional>

namespace tolvek {

/// Films or series: the two kinds of title the film-metadata service is searched for.
enum class TmdbArt { film, serie };

/// One film of an actor.
struct PersonMovieCredit
{
    QString title;
    std::optional<QString> originalTitle{};
    std::optional<int> year{};
};

/// What the metadata collectors read of a film with one request: the release date for the viewer's country, the
/// German age rating and the genres.
struct MovieSammelInfo
{
    std::optional<QDate> datum{};
    std::optional<int> fsk{};
    std::optional<QString> genre{};
};

/// The next part of a film collection.
struct CollectionPart
{
    QString title;
    std::optional<int> year{};
};

} // namespace tolvek
