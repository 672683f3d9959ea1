/*
 * Checks how a voice message is packed into bytes and read back, and the helpers for its duration
 * text, file suffix and content check. The packed form is a header line with format tag, MIME type
 * and seconds, separated by semicolons and ended by a line feed, followed by the raw audio.
 * Reading splits at the first line feed, so later ones belong to the audio.
 */
#include "core/support/sprach_anhang.h"

#include <gtest/gtest.h>

using namespace tolvek;

namespace {

TEST(SprachAnhang, ReadsBackWhatItEncodes)
{
    // The length is given because the audio starts with zero bytes, at which a plain literal would
    // end: 4 bytes plus 11 make 15. The literal is split because the f of "ftyp" is a hex digit
    // and would be drawn into the escape \x18.
    const SprachAnhang anhang{QStringLiteral("audio/mp4"), 12,
                              QByteArray("\0\0\0\x18"
                                         "ftypM4A \n;x",
                                         15)};
    const QByteArray kodiert = anhang.kodieren();
    EXPECT_TRUE(kodiert.startsWith("tolvek-sprach/1;audio/mp4;12\n"));
    const std::optional<SprachAnhang> gelesen = SprachAnhang::lesen(kodiert);
    ASSERT_TRUE(gelesen);
    EXPECT_EQ(gelesen->mime, anhang.mime);
    EXPECT_EQ(gelesen->sekunden, 12);
    EXPECT_EQ(gelesen->audio, anhang.audio) << "line feeds and separators in the audio stay";
}

TEST(SprachAnhang, RefusesEveryMalformedHeader)
{
    // The fixed start has 22 bytes and ";1" has 2, so 96 filler bytes give a header of exactly
    // 120, the longest one accepted. With 97 it is 121 and refused. The line feed is not counted.
    const QByteArray kopf120 = "tolvek-sprach/1;audio/" + QByteArray(120 - 22 - 2, 'x') + ";1";
    ASSERT_EQ(kopf120.size(), 120);
    const QByteArray kopf121 = "tolvek-sprach/1;audio/" + QByteArray(121 - 22 - 2, 'x') + ";1";
    const struct
    {
        const char *name;
        QByteArray bytes;
        bool gilt;
    } faelle[] = {
        {"nothing", {}, false},
        {"no line feed", "tolvek-sprach/1;audio/mp4;3", false},
        {"line feed at 0", "\ntolvek-sprach/1;audio/mp4;3\nAB", false},
        {"header of 120 bytes", kopf120 + "\nAB", true},
        {"header of 121 bytes", kopf121 + "\nAB", false},
        {"two parts", "tolvek-sprach/1;audio/mp4\nAB", false},
        {"four parts", "tolvek-sprach/1;audio/mp4;3;x\nAB", false},
        {"another format", "tolvek-sprach/2;audio/mp4;3\nAB", false},
        {"no audio", "tolvek-sprach/1;audio/mp4;3\n", false},
    };
    for (const auto &f : faelle)
        EXPECT_EQ(SprachAnhang::lesen(f.bytes).has_value(), f.gilt) << f.name;

    // Seconds that are no number do not make the message unreadable: the audio is kept and the
    // duration becomes 0.
    const std::optional<SprachAnhang> ohneZahl = SprachAnhang::lesen("tolvek-sprach/1;audio/ogg;drei\nAB");
    ASSERT_TRUE(ohneZahl);
    EXPECT_EQ(ohneZahl->sekunden, 0);
}

TEST(SprachAnhang, TextsAndSuffixes)
{
    // Minutes are not padded but seconds are, so 65 gives 1:05. The first entry spells out
    // std::pair so that the bare braces after it can take its type.
    for (const auto &[sekunden, text] : {std::pair{0, "0:00"}, {7, "0:07"}, {60, "1:00"}, {65, "1:05"}, {600, "10:00"}})
        EXPECT_EQ(SprachAnhang::dauerText(sekunden), QLatin1String(text)) << sekunden;
    EXPECT_EQ(SprachAnhang::ersatzText(12), QStringLiteral("🎤 0:12"));

    // Parameters after the MIME type do not matter for the suffix: "audio/webm;codecs=opus" gives
    // webm just like the bare type.
    for (const auto &[mime, endung] : {std::pair{"audio/webm;codecs=opus", "webm"},
                                       {"video/webm", "webm"},
                                       {"audio/ogg", "ogg"},
                                       {"audio/mpeg", "mp3"},
                                       {"audio/wav", "wav"},
                                       {"audio/x-wav", "wav"},
                                       {"audio/mp4", "m4a"},
                                       {"", "m4a"}})
        EXPECT_EQ((SprachAnhang{QLatin1String(mime), 1, {}}.endung()), QLatin1String(endung)) << mime;
}

TEST(SprachAnhang, PlaysOnlyAudioWhoseFirstBytesFitItsType)
{
    // The declared type is checked against the leading bytes, and near misses must fail: three of
    // the four WebM bytes, a second MPEG byte without its upper bits set (1B in place of FB), a
    // RIFF file that holds AVI, and playlist text labelled as MP4. QByteArrayLiteral keeps
    // embedded zero bytes, which the WAV cases need to have their second mark at offset 8.
    const struct
    {
        const char *mime;
        QByteArray audio;
        bool passt;
    } faelle[] = {
        {"audio/mp4",
         QByteArray("\0\0\0\x20"
                    "ftypM4A ",
                    12),
         true},
        {"audio/mp4", "OggS\0\0", false},
        {"audio/ogg", "OggS\0\0", true},
        {"audio/ogg", QByteArrayLiteral("RIFF\0\0\0\0WAVE"), false},
        {"audio/webm", "\x1A\x45\xDF\xA3\x01", true},
        {"audio/webm", "\x1A\x45\xDF", false},
        {"audio/mpeg", "ID3\x04", true},
        {"audio/mpeg", "\xFF\xFB\x90", true},
        {"audio/mpeg", "\xFF\x1B\x90", false},
        {"audio/wav", QByteArrayLiteral("RIFF\x24\0\0\0WAVEfmt "), true},
        {"audio/wav", QByteArrayLiteral("RIFF\x24\0\0\0AVI "), false},
        {"audio/mp4", "#EXTM3U\nhttp://127.0.0.1/x", false},
    };
    for (const auto &f : faelle)
        EXPECT_EQ((SprachAnhang{QLatin1String(f.mime), 1, f.audio}.inhaltPasst()), f.passt)
            << f.mime << " " << f.audio.toHex().constData();
}

} // namespace
