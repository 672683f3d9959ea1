#include "core/source/wrapped_text.h"

#include <QByteArray>
#include <QStringDecoder>

namespace tolvek {

QString wrapText(QLatin1String scheme, const QString &text)
{
    return scheme + QString::fromLatin1(text.toUtf8().toBase64(QByteArray::Base64UrlEncoding));
}

std::optional<QString> unwrapText(QLatin1String scheme, const QString &address)
{
    if (!address.startsWith(scheme))
        return std::nullopt;
    const auto bytes =
        QByteArray::fromBase64Encoding(address.sliced(scheme.size()).toLatin1(),
                                       QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!bytes)
        return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(*bytes);
    if (utf8.hasError())
        return std::nullopt;
    return text;
}

} // namespace tolvek
