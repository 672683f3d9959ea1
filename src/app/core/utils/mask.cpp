/*
 * Hides credentials in text by two means: fixed patterns that recognise their place in an address,
 * then literal replacement of the published secrets. The secrets sit in one mutex-guarded store,
 * which `setMaskSecrets` overwrites and each masking call copies. Configured addresses come last,
 * and only when `hostAuch` is true.
 */
#include "core/utils/mask.h"

#include <QMutex>
#include <QRegularExpression>
#include <QUrl>

namespace tolvek {

namespace {

// Shorter secrets are left alone, since replacing a value such as "tv" would blank unrelated
// words.
constexpr qsizetype kMinLength = 4;
const QString kStars = QStringLiteral("***");

struct Shared
{
    QMutex lock; // masking runs on every thread that logs
    MaskSecrets secrets;
};

Shared &shared()
{
    static Shared s;
    return s;
}

MaskSecrets currentSecrets()
{
    // Held only for the copy, so the replacements run without blocking other threads.
    QMutexLocker locker(&shared().lock);
    return shared().secrets;
}

void replaceAll(QString &text, const QString &secret)
{
    if (secret.size() >= kMinLength)
        text.replace(secret, kStars);
}

} // namespace

void setMaskSecrets(MaskSecrets secrets)
{
    QMutexLocker locker(&shared().lock);
    shared().secrets = std::move(secrets);
}

QString maskiereZugangsdaten(const QString &text, bool hostAuch)
{
    static const QRegularExpression queryValue(
        QStringLiteral("([?&](?:username|password|user|pass|pwd|token|api_key)=)[^&\\s\"']*"),
        QRegularExpression::CaseInsensitiveOption);
    // Catch-up addresses carry the credentials in the same place as stream addresses.
    static const QRegularExpression streamPath(QStringLiteral("/(live|movie|series|timeshift)/[^/\\s]+/[^/\\s]+/"),
                                               QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression shortStream(
        QStringLiteral("(://[^/\\s]+/)[^/\\s]+/[^/\\s]+/(\\d+\\.[A-Za-z0-9]{2,4})"));
    static const QRegularExpression userInfo(QStringLiteral("://[^/@:\\s]+:[^/@\\s]+@"));

    QString out = text;
    out.replace(queryValue, QStringLiteral("\\1***"));
    out.replace(streamPath, QStringLiteral("/\\1/***/***/"));
    out.replace(shortStream, QStringLiteral("\\1***/***/\\2"));
    out.replace(userInfo, QStringLiteral("://***:***@"));

    const MaskSecrets secrets = currentSecrets();
    replaceAll(out, secrets.user.trimmed());
    replaceAll(out, secrets.password.trimmed());
    if (!hostAuch)
        return out;

    QStringList addresses;
    for (const QString &candidate : QStringList{secrets.host.trimmed()} + secrets.adressen) {
        if (candidate.size() >= kMinLength && !addresses.contains(candidate))
            addresses << candidate;
    }
    for (const QString &address : addresses)
        out.replace(address, kStars);
    // Bare hosts follow in a second pass: replaced earlier, they would break up the full
    // addresses, which would then no longer match.
    for (const QString &address : addresses) {
        const QUrl url(address);
        if (url.isValid())
            replaceAll(out, url.host());
    }
    return out;
}

} // namespace tolvek
