/*
 * Puts a film's list line together from a lead part, the rating and the genre. The two optional
 * parts carry their own leading separator, so a missing one leaves no stray bullet.
 */
#include "features/vod/vod_untertitel.h"

#include "core/metadata/genre_cache.h"
#include "core/models/vod_item.h"
#include "core/xtream/release_date_cache.h"
#include "features/shared/bewertung_text.h"
#include "l10n/app_localizations.h"

namespace tolvek {

namespace {

const QString kTrenner = QStringLiteral(" • ");

QString tagText(const QDate &tag)
{
    return tag.toString(QStringLiteral("dd.MM.yyyy"));
}

} // namespace

QString vodUntertitel(const VodItem &film, VodSort sort, const L &texte)
{
    const std::optional<double> bewertung = film.rating();
    const QString wertung =
        bewertung && *bewertung > 0 ? kTrenner + QStringLiteral("★ ") + bewertungText(*bewertung) : QString();
    QString genre = film.genre().value_or(QString()).trimmed();
    // The genre is trimmed before this test, so one made of blanks also goes to the cache.
    if (genre.isEmpty())
        genre = GenreCache::instance().genreFor(film.streamId()).value_or(QString()).trimmed();
    const QString genreTeil = genre.isEmpty() ? QString() : kTrenner + genre;
    const QString jahr = film.year() ? QString::number(*film.year()) : QStringLiteral("—");
    // A film without an added date falls through to the plain line at the end, as does one without
    // a cached release date below. Converting to local time first can move the day: 23:30 UTC is
    // already tomorrow at UTC+2.
    if (sort == VodSort::addedDesc)
        if (const std::optional<QDateTime> added = film.added())
            return jahr + wertung + genreTeil + kTrenner + texte.vsAddedOn(tagText(added->toLocalTime().date()));
    if (sort == VodSort::releaseDesc)
        if (const std::optional<QDate> tag = ReleaseDateCache::instance().dateFor(film.streamId()))
            return texte.vsReleasedOn(tagText(*tag)) + wertung + genreTeil;
    return jahr + wertung + genreTeil;
}

} // namespace tolvek
