/*
 * Keeps one configuration in a function-local static, built with the defaults on first use;
 * setCurrent assigns into it, so references from current see the change.
 */
#include "core/metadata/tmdb_config.h"

namespace tolvek {

namespace {

TmdbConfig &installedTmdbConfig()
{
    static TmdbConfig config;
    return config;
}

} // namespace

const TmdbConfig &TmdbConfig::current()
{
    return installedTmdbConfig();
}

void TmdbConfig::setCurrent(TmdbConfig config)
{
    installedTmdbConfig() = std::move(config);
}

bool tmdbEigentumHinweis(const QString &brandingKey)
{
    return brandingKey.trimmed().isEmpty();
}

} // namespace tolvek
