#include "core/config/zugang_kennung.h"

#include "core/crypto/crypto.h"

namespace tolvek {

QString zugangKennungFuer(const QString &kind, const QString &host, const QString &user, const QString &playlist)
{
    const QString joined = kind + QLatin1Char('|') + host.trimmed().toLower() + QLatin1Char('|') + user.trimmed() +
                           QLatin1Char('|') + playlist.trimmed().toLower();
    return QString::fromLatin1(crypto::sha256(joined.toUtf8()).toHex().left(32));
}

} // namespace tolvek
