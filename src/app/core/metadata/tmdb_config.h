#pragma once

#include <QString>

namespace tolvek {

/// Where the film-metadata client finds the service: the version-3 API, the image server, and the video site's
/// oEmbed endpoint and watch page for the trailer check. The production addresses are the defaults; tests point
/// the process-wide configuration at loopback fakes, and the provider brake tells the service's hosts by it.
struct TmdbConfig
{
    QString apiBase = QStringLiteral("https://api.themoviedb.org/3");
    QString bildServer = QStringLiteral("https://image.tmdb.org");
    QString oembed = QStringLiteral("https://www.youtube.com/oembed");
    /// A video's key appended to it gives the video's public page.
    QString watchPage = QStringLiteral("https://www.youtube.com/watch?v=");

    /// The configuration every client is made with unless its creator passes another.
    static const TmdbConfig &current();
    static void setCurrent(TmdbConfig config);
};

/// Whether the film-metadata settings show the key-owner note: true when the branding's key (passed by the
/// caller) is empty after trimming, so the key in use is the user's own.
bool tmdbEigentumHinweis(const QString &brandingKey);

} // namespace tolvek
