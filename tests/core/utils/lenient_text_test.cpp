#include "core/utils/lenient_text.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

using namespace tolvek;

namespace {

struct TextCase
{
    const char *name;
    QByteArray bytes;
    QString read;
};

class LenientText : public ::testing::TestWithParam<TextCase>
{};

// Each text read on its own, and the same bytes as a name in a JSON list, which the JSON reader then takes.
TEST_P(LenientText, ReadsTheTextAndItsJsonString)
{
    const TextCase &c = GetParam();
    EXPECT_EQ(lenientText(c.bytes), c.read);
    EXPECT_TRUE(isUtf8(lenientUtf8(c.bytes)));

    const QByteArray json = R"([{"stream_id":1,"name":")" + c.bytes + R"("},{"stream_id":2,"name":"Zwei"}])";
    const std::optional<QByteArray> mended = mendedJson(json);
    ASSERT_EQ(mended.has_value(), !isUtf8(c.bytes));
    const nlohmann::json list = nlohmann::json::parse(mended.value_or(json).toStdString());
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(QString::fromStdString(list[0]["name"].get<std::string>()), c.read);
    EXPECT_EQ(list[1]["name"], "Zwei");
}

INSTANTIATE_TEST_SUITE_P(
    Texts, LenientText,
    ::testing::Values(
        TextCase{"ValidUtf8Untouched", "Caf\xC3\xA9 M\xC3\xBCnchen \xF0\x9F\x98\x80 \xE2\x82\xAC",
                 QString::fromUtf8("Café München 😀 €")},
        TextCase{"Ascii", "Das Erste HD", QStringLiteral("Das Erste HD")},
        TextCase{"Latin1",
                 "Caf\xE9 M\xFC"
                 "nchen",
                 QString::fromUtf8("Café München")},
        TextCase{"Latin1SymbolsAndCapitals",
                 "\xAB"
                 "\xC7"
                 "a va\xBB \xB0"
                 "C \xDF",
                 QString::fromUtf8("«Ça va» °C ß")},
        // One valid sequence makes it UTF-8 with a fault: the other bytes are not guessed at.
        TextCase{"MixedUtf8AndLatin1", "M\xC3\xBCller Caf\xE9", QString::fromUtf8("Müller Caf\uFFFD")},
        // A control byte of Latin-1 makes it no Latin-1: a cut-off sequence nearly always has one.
        TextCase{"CutOffFourByteSequenceAtTheEnd", "Sport \xF0\x9F\x98", QString::fromUtf8("Sport \uFFFD")},
        TextCase{"CutOffSequenceAfterUtf8", "M\xC3\xBCnchen \xE2\x82", QString::fromUtf8("München \uFFFD")},
        TextCase{"C1ControlByteIsNoLatin1", "Caf\xE9 \x96 Bar", QString::fromUtf8("Caf\uFFFD \uFFFD Bar")},
        TextCase{"OverlongThreeByteSlash",
                 "a\xE0\x80\xAF"
                 "b",
                 QString::fromUtf8("a\uFFFD\uFFFD\uFFFD"
                                   "b")},
        TextCase{"OverlongNulWithUtf8", "\xC3\xA4\xC0\x80", QString::fromUtf8("ä\uFFFD\uFFFD")},
        // Without a control byte or a valid sequence the bytes are plainly Latin-1 letters, never a slash.
        TextCase{"OverlongTwoByteSlashAlone", "\xC0\xAF", QString::fromUtf8("À¯")},
        TextCase{"EncodedSurrogate", "x\xED\xA0\x80", QString::fromUtf8("x\uFFFD\uFFFD\uFFFD")},
        TextCase{"BeyondU10FFFF", "\xF4\x90\x80\x80 \xC3\xA9", QString::fromUtf8("\uFFFD\uFFFD\uFFFD\uFFFD é")},
        TextCase{"InvalidLeadBytes", "\xFF\xFE\x81", QString::fromUtf8("\uFFFD\uFFFD\uFFFD")}),
    [](const auto &info) { return std::string(info.param.name); });

struct EscapeCase
{
    const char *name;
    const char *written;
    /// The string as mended; none when it stays as written.
    std::optional<const char *> mended;
    /// The string as the JSON reader reads it.
    QString read;
};

class LenientJsonEscapes : public ::testing::TestWithParam<EscapeCase>
{};

TEST_P(LenientJsonEscapes, LoneSurrogatesBecomeReplacementCharacters)
{
    const EscapeCase &c = GetParam();
    const QByteArray json = QByteArray(R"({"a":1,"name":")") + c.written + R"(","b":"\ud800"})";
    const std::optional<QByteArray> mended = mendedJson(json);
    ASSERT_TRUE(mended) << "the last string always needs mending";
    EXPECT_EQ(*mended, QByteArray(R"({"a":1,"name":")") + c.mended.value_or(c.written) + R"(","b":"\ufffd"})");
    const nlohmann::json object = parsedLeniently<nlohmann::json>(json);
    ASSERT_TRUE(object.is_object());
    EXPECT_EQ(QString::fromStdString(object["name"].get<std::string>()), c.read);
    EXPECT_EQ(object["b"], "\xEF\xBF\xBD");
}

INSTANTIATE_TEST_SUITE_P(
    Escapes, LenientJsonEscapes,
    ::testing::Values(
        EscapeCase{"LoneHigh", R"(a\ud800b)", R"(a\ufffdb)", QString::fromUtf8("a\uFFFDb")},
        EscapeCase{"LoneLow", R"(a\udc00b)", R"(a\ufffdb)", QString::fromUtf8("a\uFFFDb")},
        EscapeCase{"LoneHighAtTheEnd", R"(a\uD83D)", R"(a\ufffd)", QString::fromUtf8("a\uFFFD")},
        EscapeCase{"HighBeforeAnotherEscape", R"(\ud800\u0041)", R"(\ufffd\u0041)", QString::fromUtf8("\uFFFDA")},
        EscapeCase{"TwoHighsThenALow", R"(\ud83d\ud83d\ude00)", R"(\ufffd\ud83d\ude00)", QString::fromUtf8("\uFFFD😀")},
        EscapeCase{"LowBeforeHigh", R"(\ude00\ud83d)", R"(\ufffd\ufffd)", QString::fromUtf8("\uFFFD\uFFFD")},
        EscapeCase{"ValidPairKept", R"(\ud83d\ude00 \uD83D\uDE00)", std::nullopt, QString::fromUtf8("😀 😀")},
        EscapeCase{"EscapedBackslashIsNoEscape", R"(\\ud800 \\\ud800)", R"(\\ud800 \\\ufffd)",
                   QString::fromUtf8("\\ud800 \\\uFFFD")},
        EscapeCase{"QuoteAndOtherEscapes", R"(\"\ud800\" \/ \n)", R"(\"\ufffd\" \/ \n)",
                   QString::fromUtf8("\"\uFFFD\" / \n")}),
    [](const auto &info) { return std::string(info.param.name); });

// Mending makes no JSON of what is none. Each string is judged on its own, a key like any other.
TEST(LenientJson, StringsAreMendedEachOnItsOwn)
{
    EXPECT_FALSE(mendedJson(R"([{"name":"a\/b","n":1.5e3}, null, true])"));
    EXPECT_TRUE(parsedLeniently<nlohmann::json>("<html>\xFF</html>").is_discarded());
    EXPECT_TRUE(parsedLeniently<nlohmann::json>("[1, \xFF]").is_discarded());
    EXPECT_TRUE(parsedLeniently<nlohmann::json>("[\"a\", \\ud800]").is_discarded());
    // The first is Latin-1, the second UTF-8 with a cut-off sequence.
    const std::optional<QByteArray> mended = mendedJson("{\"K\xE4se\":\"\xC3\xA4\xC3\",\"n\":\"\xE9t\xE9\"}");
    ASSERT_TRUE(mended);
    EXPECT_EQ(*mended, QByteArray("{\"K\xC3\xA4se\":\"\xC3\xA4\xEF\xBF\xBD\",\"n\":\"\xC3\xA9t\xC3\xA9\"}"));
    const nlohmann::ordered_json object =
        parsedLeniently<nlohmann::ordered_json>("{\"K\xE4se\":\"\xC3\xA4\xC3\",\"n\":\"\xE9t\xE9\"}");
    EXPECT_EQ(object.dump(), "{\"K\xC3\xA4se\":\"\xC3\xA4\xEF\xBF\xBD\",\"n\":\"\xC3\xA9t\xC3\xA9\"}");
    // A string that is not closed runs to the end; the reader still refuses the text.
    EXPECT_EQ(mendedJson("[\"Caf\xE9"), QByteArray("[\"Caf\xC3\xA9"));
}

// A reply of 4 MiB that needs nothing is left as it came.
TEST(LenientJson, ACleanBodyOfFourMebibytesIsLeftAsItIs)
{
    QByteArray body = "[";
    while (body.size() < 4 << 20)
        body += R"({"name":"Caf\u00e9 M\u00fcnchen \ud83d\ude00 K\u00e4se","stream_icon":"http:\/\/l.example\/a.png",)"
                "\"title\":\"\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\"},";
    body.back() = ']';
    EXPECT_FALSE(mendedJson(body));
    EXPECT_EQ(lenientText(body), QString::fromUtf8(body));
    const QByteArray same = lenientUtf8(body);
    EXPECT_EQ(same, body);
}

} // namespace
