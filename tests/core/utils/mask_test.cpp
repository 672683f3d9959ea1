#include "core/utils/mask.h"

#include <gtest/gtest.h>

using namespace tolvek;

namespace {

class MaskTest : public ::testing::Test
{
protected:
    void TearDown() override { setMaskSecrets({}); }
};

TEST_F(MaskTest, FixedPatterns)
{
    struct Case
    {
        QString in, out;
    };
    const Case cases[] = {
        {QStringLiteral("http://tv.example:8080/live/anna/pw123/4711.ts"),
         QStringLiteral("http://tv.example:8080/live/***/***/4711.ts")},
        {QStringLiteral("GET HTTP://h.example/MOVIE/u/p/9.mkv"),
         QStringLiteral("GET HTTP://h.example/MOVIE/***/***/9.mkv")},
        {QStringLiteral("http://h.example/timeshift/anna/pw123/60/2026-01-01:10-00/5.ts"),
         QStringLiteral("http://h.example/timeshift/***/***/60/2026-01-01:10-00/5.ts")},
        {QStringLiteral("http://h.example/anna/pw123/4711.m3u8 ok"),
         QStringLiteral("http://h.example/***/***/4711.m3u8 ok")},
        {QStringLiteral("player_api.php?username=anna&Password=x%20y&action=get 'pwd=1' \"?token=abc\""),
         QStringLiteral("player_api.php?username=***&Password=***&action=get 'pwd=1' \"?token=***\"")},
        {QStringLiteral("https://api.example/3/movie?api_key=0123456789abcdef&language=de"),
         QStringLiteral("https://api.example/3/movie?api_key=***&language=de")},
        {QStringLiteral("ftp://anna:geheim@nas.local/x"), QStringLiteral("ftp://***:***@nas.local/x")},
        {QStringLiteral("kein Geheimnis"), QStringLiteral("kein Geheimnis")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(maskiereZugangsdaten(c.in), c.out) << c.in.toStdString();
}

TEST_F(MaskTest, CurrentCredentialsAndConfiguredAddresses)
{
    setMaskSecrets(
        {QStringLiteral(" anna "),
         QStringLiteral("pw123"),
         QStringLiteral(" http://tv.example:8080 "),
         {QStringLiteral("http://tv.example:8080"), QStringLiteral("https://backup.example"), QStringLiteral("x.y")}});
    EXPECT_EQ(maskiereZugangsdaten(QStringLiteral("anna pw123 http://tv.example:8080/a backup.example x.y")),
              QStringLiteral("*** *** ***/a *** x.y"));
    EXPECT_EQ(maskiereZugangsdaten(QStringLiteral("anna http://tv.example:8080/a tv.example"), false),
              QStringLiteral("*** http://tv.example:8080/a tv.example"));

    // An address of another host keeps its host; a user name of 3 characters is not hunted elsewhere.
    setMaskSecrets({QStringLiteral("bob"), QStringLiteral("pw123"), QStringLiteral("http://tv.example"), {}});
    EXPECT_EQ(maskiereZugangsdaten(QStringLiteral("bob: http://other.example/live/bob/pw123/7.ts")),
              QStringLiteral("bob: http://other.example/live/***/***/7.ts"));
}

} // namespace
