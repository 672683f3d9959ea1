/*
 * Checks the codec by passing values, calls and replies through encoding and back in memory,
 * comparing what comes out with what went in. Encoding yields bytes together with an error state,
 * and decoding yields an optional that is empty when the bytes are refused. The tests share no
 * state and can run in any order. Besides the round trips they pin down the refusals: numbers out
 * of range, foreign types and damaged input.
 */
#include "host/method_codec.h"

#include <QDateTime>
#include <QUrl>
#include <gtest/gtest.h>

using tolvek::host::MethodCodec;

namespace {

TEST(MethodCodec, RoundTripsEveryValueKind)
{
    const QVariantMap nested{{QStringLiteral("a"), QVariantList{1, QStringLiteral("x"), QVariant()}},
                             {QStringLiteral("b"), QVariantMap{{QStringLiteral("c"), true}}}};
    // The values sit on both sides of size limits: 1 << 40 needs more than 32 bits, 300 characters
    // exceed one byte's 255, and 70000 exceed the 65535 of two bytes. The byte array passes its
    // length 3 explicitly, because its first byte is zero and would otherwise end it at once.
    const QList<QVariant> values{
        QVariant(),
        true,
        false,
        42,
        -7,
        qlonglong(1) << 40,
        qlonglong(INT64_MIN),
        3.25,
        -0.0,
        QStringLiteral("Grüße \u2014 ok"),
        QString(300, QLatin1Char('s')),
        QString(70000, QLatin1Char('l')),
        QByteArray("\x00\x01\xff", 3),
        QVariantList{},
        nested,
    };
    for (const QVariant &v : values) {
        const auto decoded = MethodCodec::decodeValue(MethodCodec::encodeValue(v).bytes);
        // Stops the test on a refusal, since the next line dereferences the optional.
        ASSERT_TRUE(decoded.has_value()) << v.toString().toStdString();
        EXPECT_EQ(*decoded, v) << v.toString().toStdString();
    }
    // A value that fits 32 bits travels as the small integer kind and comes back as int.
    EXPECT_EQ(MethodCodec::decodeValue(MethodCodec::encodeValue(qlonglong(5)).bytes)->typeId(), QMetaType::Int);
}

TEST(MethodCodec, HashesTravelAsMapsAndUnsignedValuesKeepTheirRange)
{
    const QVariantHash hash{{QStringLiteral("name"), QStringLiteral("Tolvek")},
                            {QStringLiteral("inner"), QVariantHash{{QStringLiteral("n"), 3}}},
                            {QStringLiteral("list"), QVariantList{QVariantHash{{QStringLiteral("x"), true}}}}};
    const auto call = MethodCodec::decodeCall(MethodCodec::encodeCall(QStringLiteral("set"), hash).bytes);
    ASSERT_TRUE(call.has_value());
    const QVariantMap arguments = call->arguments.toMap();
    EXPECT_EQ(arguments.value(QStringLiteral("name")), QStringLiteral("Tolvek"));
    // A missing key or item yields an empty variant here, so a lost level shows as a failed
    // comparison and not as a crash.
    EXPECT_EQ(arguments.value(QStringLiteral("inner")).toMap().value(QStringLiteral("n")), 3);
    EXPECT_EQ(arguments.value(QStringLiteral("list")).toList().value(0).toMap().value(QStringLiteral("x")), true);

    struct Case
    {
        QVariant value;
        std::optional<qlonglong> decoded; ///< none: refused
    };
    // 4000000000 lies above the signed 32-bit maximum 2147483647 and would come back as -294967296
    // if it were narrowed. INT64_MAX is the last value accepted; one more must be refused rather
    // than wrap to a negative number.
    const Case cases[] = {
        {QVariant::fromValue(quint8(200)), 200},
        {QVariant::fromValue(quint32(4000000000u)), 4000000000LL},
        {QVariant::fromValue(quint64(INT64_MAX)), INT64_MAX},
        {QVariant::fromValue(quint64(INT64_MAX) + 1), std::nullopt},
        {QVariant::fromValue(UINT64_MAX), std::nullopt},
    };
    for (const Case &c : cases) {
        const MethodCodec::Encoded encoded = MethodCodec::encodeValue(c.value);
        ASSERT_EQ(encoded.ok(), c.decoded.has_value()) << c.value.toString().toStdString();
        if (c.decoded)
            EXPECT_EQ(MethodCodec::decodeValue(encoded.bytes)->toLongLong(), *c.decoded);
        else
            EXPECT_TRUE(encoded.error.contains(c.value.toString())) << encoded.error.toStdString();
    }

    // A value deep inside a message refuses the whole message, and so do types the codec does not know.
    for (const QVariant &bad :
         {QVariant(QVariantMap{{QStringLiteral("a"), QVariantList{1, QVariant::fromValue(UINT64_MAX)}}}),
          QVariant(QUrl(QStringLiteral("http://x"))), QVariant(QDateTime::currentDateTime())}) {
        const MethodCodec::Encoded encoded = MethodCodec::encodeCall(QStringLiteral("m"), bad);
        EXPECT_FALSE(encoded.ok()) << bad.typeName();
        // A refusal leaves no partial message that a caller could send.
        EXPECT_TRUE(encoded.bytes.isEmpty());
    }
    EXPECT_TRUE(MethodCodec::encodeValue(QVariant(QUrl())).error.contains(QStringLiteral("QUrl")));
}

TEST(MethodCodec, RejectsTruncatedOrTrailingBytes)
{
    const QByteArray full =
        MethodCodec::encodeValue(
            QVariantMap{{QStringLiteral("key"), QVariantList{QStringLiteral("text"), 1.5, qlonglong(1) << 40}}})
            .bytes;
    // Stops one short of the full size, so each proper prefix is tried, the empty one included.
    for (qsizetype cut = 0; cut < full.size(); ++cut)
        EXPECT_FALSE(MethodCodec::decodeValue(full.left(cut)).has_value()) << cut;
    // Decoding has to use up its input: one byte after a complete value refuses the whole.
    EXPECT_FALSE(MethodCodec::decodeValue(full + 'x').has_value());
    EXPECT_FALSE(MethodCodec::decodeValue(QByteArray(1, char(99))).has_value()) << "unknown kind";
    // A list that claims more items than there are bytes must not allocate them.
    EXPECT_FALSE(MethodCodec::decodeValue(QByteArray("\x0c\xff\xff\xff\xff\x7f", 6)).has_value());
}

TEST(MethodCodec, CallsAndRepliesKeepTheirParts)
{
    const auto call =
        MethodCodec::decodeCall(MethodCodec::encodeCall(QStringLiteral("read"), QVariantMap{{"key", "k"}}).bytes);
    ASSERT_TRUE(call.has_value());
    EXPECT_EQ(call->method, QStringLiteral("read"));
    EXPECT_EQ(call->arguments.toMap().value(QStringLiteral("key")), QStringLiteral("k"));

    const auto ok = MethodCodec::decodeReply(MethodCodec::encodeSuccess(7).bytes);
    // The optional tells whether the bytes were readable, the inner flag which kind of reply they
    // hold; an error reply therefore still decodes to a value.
    ASSERT_TRUE(ok && ok->ok);
    EXPECT_EQ(ok->result, 7);

    const auto error = MethodCodec::decodeReply(MethodCodec::encodeError("E", "kaputt", 3).bytes);
    ASSERT_TRUE(error && !error->ok);
    EXPECT_EQ(error->errorCode, QStringLiteral("E"));
    EXPECT_EQ(error->errorMessage, QStringLiteral("kaputt"));
    EXPECT_EQ(error->errorDetails, 3);
    EXPECT_FALSE(MethodCodec::decodeReply({}).has_value());
}

} // namespace
