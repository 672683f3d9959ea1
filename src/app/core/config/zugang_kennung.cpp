/*
 * Derives a stable identifier for a provider access by hashing its joined, normalised parts.
 */
#include "core/config/zugang_kennung.h"

#include "core/config/app_settings.h"
#include "core/crypto/crypto.h"

namespace tolvek {

QString zugangKennungFuer(const QString &kind, const QString &host, const QString &user, const QString &playlist)
{
    const QString joined = kind + QLatin1Char('|') + host.trimmed().toLower() + QLatin1Char('|') + user.trimmed() +
                           QLatin1Char('|') + playlist.trimmed().toLower();
    // The digest's 64 hex digits are cut to the first 32, which keeps 128 bits. If hashing fails,
    // the identifier is empty.
    return QString::fromLatin1(crypto::sha256(joined.toUtf8()).toHex().left(32));
}

QString zugangKennung()
{
    const AppSettings &settings = AppSettings::instance();
    return zugangKennungFuer(sourceKindName(settings.sourceKind), settings.xtreamHost, settings.xtreamUsername.text(),
                             settings.m3uUrl.text());
}

} // namespace tolvek
