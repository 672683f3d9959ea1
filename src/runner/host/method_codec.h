#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <optional>

namespace tolvek::host {

/// The binary codec of channel messages. Values are null, bool, 32/64-bit integers, doubles, strings,
/// byte arrays, lists and string-keyed maps (QVariantMap or QVariantHash); both sides decode their own copy of
/// every message. Any other type, and an unsigned integer beyond the signed 64-bit range, is refused.
class MethodCodec
{
public:
    /// An encoded message, or why a value in it could not be encoded.
    struct Encoded
    {
        QByteArray bytes;
        QString error; ///< empty when the message was encoded
        bool ok() const { return error.isEmpty(); }
    };

    static Encoded encodeValue(const QVariant &value);
    /// The value, or nothing when the bytes are truncated, malformed or followed by extra bytes.
    static std::optional<QVariant> decodeValue(const QByteArray &bytes);

    struct Call
    {
        QString method;
        QVariant arguments;
    };
    static Encoded encodeCall(const QString &method, const QVariant &arguments);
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
    static Encoded encodeSuccess(const QVariant &result);
    static Encoded encodeError(const QString &code, const QString &message, const QVariant &details = {});
    /// The error envelope of a call that its handler dropped without answering.
    static QByteArray encodeDropped();
    static std::optional<Reply> decodeReply(const QByteArray &bytes);
};

} // namespace tolvek::host
