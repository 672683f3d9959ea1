#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <optional>

namespace tolvek::host {

/// The binary codec of channel messages. Values are null, bool, 32/64-bit integers, doubles, strings,
/// byte arrays, lists and string-keyed maps; both sides decode their own copy of every message.
class MethodCodec
{
public:
    static QByteArray encodeValue(const QVariant &value);
    /// The value, or nothing when the bytes are truncated, malformed or followed by extra bytes.
    static std::optional<QVariant> decodeValue(const QByteArray &bytes);

    struct Call
    {
        QString method;
        QVariant arguments;
    };
    static QByteArray encodeCall(const QString &method, const QVariant &arguments);
    static std::optional<Call> decodeCall(const QByteArray &bytes);

    /// A reply envelope: either a result or an error with code, message and details.
    struct Reply
    {
        bool ok = true;
        QVariant result;
        QString errorCode;
        QString errorMessage;
        QVariant errorDetails;
    };
    static QByteArray encodeSuccess(const QVariant &result);
    static QByteArray encodeError(const QString &code, const QString &message, const QVariant &details = {});
    static std::optional<Reply> decodeReply(const QByteArray &bytes);
};

} // namespace tolvek::host
