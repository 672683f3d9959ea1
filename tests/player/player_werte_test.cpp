#include "player/bild_format.h"
#include "player/liefer_beleg.h"
#include "player/player_controller.h"
#include "player/player_texte.h"
#include "player/player_tracks.h"

#include "support/case_names.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace tolvek;
using namespace std::chrono_literals;

namespace {

struct LabelFall
{
    const char *name;
    MediaTrackInfo track;
    QString label;
};

void PrintTo(const LabelFall &fall, std::ostream *os)
{
    *os << fall.name;
}

class TrackLabel : public ::testing::TestWithParam<LabelFall>
{};

TEST_P(TrackLabel, BuildsTheMenuText)
{
    EXPECT_EQ(GetParam().track.label(), GetParam().label) << GetParam().name;
}

const QString kPunkt = QStringLiteral(" \u00B7 ");

INSTANTIATE_TEST_SUITE_P(
    Faelle, TrackLabel,
    ::testing::Values(
        LabelFall{"und without data", {"3", {}, "und", {}, {}, {}}, QStringLiteral("Spur 3")},
        LabelFall{"und with title", {"3", "Director's cut", "und", {}, {}, {}}, QStringLiteral("Director's cut")},
        LabelFall{"title already contained",
                  {"1", "Deutsch", "ger", "eac3", "5.1(side)", 6},
                  "Deutsch" + kPunkt + "E-AC-3 (Dolby Digital Plus) 5.1"},
        LabelFall{"title appended",
                  {"1", "Kommentar", "ger", "eac3", "5.1(side)", 6},
                  "Deutsch" + kPunkt + "E-AC-3 (Dolby Digital Plus) 5.1" + kPunkt + "Kommentar"},
        LabelFall{"original in any case", {"2", {}, " Orig ", {}, {}, {}}, QStringLiteral("Original")},
        LabelFall{"unknown tag kept as declared", {"2", {}, "xx", {}, {}, {}}, QStringLiteral("xx")},
        LabelFall{"channel count when no layout", {"4", {}, {}, "dca", {}, 2}, QStringLiteral("DCA (DTS) Stereo")},
        LabelFall{"unknown codec in upper case", {"5", {}, {}, "wmapro", {}, {}}, QStringLiteral("WMAPRO")},
        LabelFall{"truehd before ac3", {"6", {}, "eng", "truehd", "7.1", {}}, "English" + kPunkt + "TrueHD 7.1"},
        LabelFall{"blank title ignored", {"7", "  ", {}, {}, {}, {}}, QStringLiteral("Spur 7")}),
    [](const auto &info) { return test::caseName(QString::fromUtf8(info.param.name)); });

TEST(BildFormat, ReadsMimeDepthAndDynamicRange)
{
    EXPECT_EQ(BildFormat::ausMpv(QStringLiteral("hevc"), QStringLiteral("pq"), QStringLiteral("yuv420p10"))->toString(),
              QStringLiteral("video/hevc 10bit PQ"));
    EXPECT_EQ(
        BildFormat::ausMpv(QStringLiteral("h264"), QStringLiteral("bt.1886"), QStringLiteral("yuv420p"))->toString(),
        QStringLiteral("video/avc"));
    EXPECT_EQ(BildFormat::ausMpv(QStringLiteral("vp9"), QStringLiteral("arib-std-b67"), {})->hdr,
              QStringLiteral("HLG"));
    EXPECT_FALSE(BildFormat::ausMpv(QStringLiteral("mjpeg"), {}, {}));
    EXPECT_FALSE(BildFormat::ausMpv({}, {}, {}));
}

TEST(PlayerHelfer, ResumeAndSwitchPositions)
{
    EXPECT_EQ(rettungsStelle(9900ms, 2min), 2min);
    EXPECT_EQ(rettungsStelle(10s, 2min), 10s);
    EXPECT_EQ(rettungsStelle(5s, std::nullopt), 5s);
    EXPECT_EQ(wechselStelle(false, 25min, std::nullopt), 0ms);
    EXPECT_EQ(wechselStelle(false, 25min, 3min), 3min);
    EXPECT_EQ(wechselStelle(true, 5s, 3min), 3min);
}

TEST(PlayerHelfer, ErrorDisplayReplacesOnlyTheHevcCode)
{
    const PlayerTexte &texte = PlayerTexte::aktuell();
    EXPECT_EQ(fehlerAnzeige(texte, QStringLiteral("HEVC_OHNE_GPU")), texte.playerHevcOhneGpu());
    EXPECT_EQ(fehlerAnzeige(texte, QStringLiteral("HEVC_OHNE_GPU ")), QStringLiteral("HEVC_OHNE_GPU "));
    EXPECT_TRUE(istSchwarzbild(QStringLiteral("x VIDEO_DECODING_STALLED y")));
}

TEST(PlayerHelfer, EngineErrorLinesAreSortedByWhatTheUserIsTold)
{
    const std::pair<const char *, PlayerFehlerArt> faelle[] = {
        {"HEVC_OHNE_GPU", PlayerFehlerArt::hevcOhneGpu},
        {"ffmpeg: tcp: Connection to tcp://127.0.0.1:9 failed: Connection refused", PlayerFehlerArt::keineVerbindung},
        {"Connection refused", PlayerFehlerArt::keineVerbindung},
        {"Could not connect to server", PlayerFehlerArt::keineVerbindung},
        {"ffmpeg: http: Access refused by the server", PlayerFehlerArt::abgelehnt},
        {"ffmpeg: http: HTTP error 403 Forbidden", PlayerFehlerArt::abgelehnt},
        {"ffmpeg: http: HTTP error 401 Unauthorized", PlayerFehlerArt::abgelehnt},
        {"ffmpeg: http: HTTP error 404 Not Found", PlayerFehlerArt::nichtGefunden},
        {"ffmpeg: tcp: Failed to resolve hostname tv.example: Name or service not known",
         PlayerFehlerArt::keineVerbindung},
        {"ffmpeg: tcp: Connection to tcp://127.0.0.1:9 failed: Connection timed out", PlayerFehlerArt::keineVerbindung},
        {"ffmpeg: tcp: Connection to tcp://127.0.0.1:9 failed: Network is unreachable",
         PlayerFehlerArt::keineVerbindung},
        // A server that hangs up before it answers (Qt's words for it) was not reached either.
        {"Connection closed", PlayerFehlerArt::keineVerbindung},
        {"ffmpeg: Invalid data found when processing input", PlayerFehlerArt::nichtAbspielbar},
        {"Failed to recognize file format.", PlayerFehlerArt::nichtAbspielbar},
        // A portal that made no link: told as the lists tell a server that does not answer, or as not playable.
        {kQuelleAntwortetNicht, PlayerFehlerArt::quelleAntwortetNicht},
        {kQuelleOhneAdresse, PlayerFehlerArt::nichtAbspielbar},
    };
    for (const auto &[zeile, art] : faelle)
        EXPECT_EQ(playerFehlerArt(QString::fromUtf8(zeile)), art) << zeile;
}

TEST(LieferBeleg, OneEventPerOpenAndOnlyAfterOpening)
{
    LieferBeleg beleg;
    QSignalSpy spy(&beleg, &LieferBeleg::liefert);

    beleg.oeffnenBeginnt();
    beleg.angabe(1920, 48000); // before the engine finished opening
    beleg.oeffnenFertig(std::nullopt, 0);
    EXPECT_EQ(spy.count(), 0) << "opened but nothing delivered";
    beleg.angabe(1920, std::nullopt);
    beleg.angabe(1280, 44100);
    EXPECT_EQ(spy.count(), 1);

    beleg.oeffnenBeginnt();
    beleg.oeffnenFertig(1920, std::nullopt);
    EXPECT_EQ(spy.count(), 2) << "a second open delivers again";

    // A reopen after the provider went away fails to load: the last stream's sample rate, reported late, is no
    // delivery, however the engine orders its events.
    beleg.oeffnenBeginnt();
    beleg.oeffnenGescheitert();
    beleg.angabe(std::nullopt, 48000);
    beleg.angabe(1920, 48000);
    EXPECT_EQ(spy.count(), 2) << "a failed load delivers nothing";

    const int zaehler = beleg.zaehler();
    beleg.geschlossen();
    EXPECT_EQ(beleg.zaehler(), zaehler + 1);
    beleg.close();
    beleg.oeffnenBeginnt();
    beleg.oeffnenFertig(1920, 48000);
    EXPECT_EQ(spy.count(), 2) << "no events after close";
}

} // namespace
