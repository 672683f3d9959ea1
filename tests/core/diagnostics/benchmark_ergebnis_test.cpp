/*
 * Checks how a benchmark result is turned into a grade, hints, a pixel rate and a text report,
 * plus the small timing formulas of the benchmark itself. Two helpers build a result with or
 * without a measured picture; each test then changes single fields and compares the outcome with
 * fixed values. Unset optional fields matter throughout: they stand for "not measured" and must
 * lead to a question mark, an empty result or no hint, not to a bad grade. The report tests take
 * measured values from the result and device facts from a separate map, so the two sources can
 * differ.
 */
#include "core/diagnostics/benchmark_ergebnis.h"
#include "core/diagnostics/box_benchmark.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tolvek;

namespace {

// Fills the picture fields and the surface figure only. Memory and decoder fields stay unset, so a
// case built on this is graded by drops and sluggishness until it sets more.
BenchmarkErgebnis mitBild(double fps, double verworfen, double zaeh)
{
    BenchmarkErgebnis e;
    e.bildBreite = 1920;
    e.bildHoehe = 1080;
    e.bildFps = fps;
    e.verworfenJeSekunde = verworfen;
    e.oberflaecheZaeh = zaeh;
    return e;
}

// Leaves width, height and frame rate unset, which is how a run without an opened channel looks.
BenchmarkErgebnis ohneBild(double zaeh)
{
    BenchmarkErgebnis e;
    e.oberflaecheZaeh = zaeh;
    return e;
}

} // namespace

// The picture cases are driven by r, the dropped frames divided by the frame rate: 0.1 / 25 =
// 0.004 allows the top grade, 0.5 / 25 = 0.02 gives ausreichend and 1 / 20 = 0.05 gives schwach.
TEST(BenchmarkErgebnis, GradeFromPictureSurfaceDecodersAndMemory)
{
    // Takes the result by value, so every row alters its own copy and no row can influence
    // another.
    const auto mit = [](BenchmarkErgebnis e, auto aendern) {
        aendern(e);
        return e;
    };
    struct Case
    {
        const char *was;
        BenchmarkErgebnis e;
        Guetesiegel siegel;
    };
    // Neighbouring rows pin the limits from both sides: 59 and 60 % sluggishness without a
    // picture, 9 and 10 % with one, 1024 and 1500 MB of memory. A decoder counts against the grade
    // only when it is known to be missing, and such a loss can lower a grade but not lift one:
    // without HEVC a perfect picture falls to ausreichend, while a result that is already schwach
    // stays there.
    const Case cases[] = {
        {"no picture, 59 %", ohneBild(59), Guetesiegel::ausreichend},
        {"no picture, 60 %", ohneBild(60), Guetesiegel::schwach},
        {"picture of 0 fps counts as none", mitBild(0, 0, 10), Guetesiegel::ausreichend},
        {"r 0.004, 9 %", mitBild(25, 0.1, 9), Guetesiegel::sehrGut},
        {"r 0.004, 10 %", mitBild(25, 0.1, 10), Guetesiegel::gut},
        {"r 0.02", mitBild(25, 0.5, 0), Guetesiegel::ausreichend},
        {"r 0.05", mitBild(20, 1, 0), Guetesiegel::schwach},
        {"unknown drops count as none", mitBild(25, 0, 9), Guetesiegel::sehrGut},
        {"little memory", mit(mitBild(25, 0.1, 9), [](auto &e) { e.ramTotalMb = 1024; }), Guetesiegel::gut},
        {"enough memory", mit(mitBild(25, 0.1, 9), [](auto &e) { e.ramTotalMb = 1500; }), Guetesiegel::sehrGut},
        {"no H.264 beats a perfect picture", mit(mitBild(25, 0, 0), [](auto &e) { e.h264Hardware = false; }),
         Guetesiegel::schwach},
        {"no HEVC", mit(mitBild(25, 0, 0), [](auto &e) { e.hevcHardware = false; }), Guetesiegel::ausreichend},
        {"no HEVC leaves a weak grade", mit(ohneBild(70), [](auto &e) { e.hevcHardware = false; }),
         Guetesiegel::schwach},
        {"HEVC in 8 bit only", mit(mitBild(25, 0, 0), [](auto &e) { e.hevc10BitHardware = false; }), Guetesiegel::gut},
        {"no AV1", mit(mitBild(25, 0, 0), [](auto &e) { e.av1Hardware = false; }), Guetesiegel::gut},
        {"every decoder there",
         mit(mitBild(25, 0, 0),
             [](auto &e) { e.h264Hardware = e.hevcHardware = e.hevc10BitHardware = e.av1Hardware = true; }),
         Guetesiegel::sehrGut},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.was);
        EXPECT_EQ(c.e.siegel(), c.siegel);
    }
}

// The result is changed step by step and the hints are read anew each time, so later expectations
// build on all fields set before. At the start memory and decoders are unknown, and unknown facts
// give no hint.
TEST(BenchmarkErgebnis, HintsFollowKnownFactsOnly)
{
    BenchmarkErgebnis e = mitBild(25, 0.1, 9);
    EXPECT_TRUE(e.hinweise().isEmpty());

    e.ramTotalMb = 1024;
    EXPECT_EQ(e.hinweise(), QStringList{QStringLiteral(
                                "Wenig Arbeitsspeicher (1024 MB): Bl\u00E4ttern in gro\u00DFen Best\u00E4nden wird "
                                "darunter leiden.")});

    e.h264Hardware = false;
    e.hevc10BitHardware = false;
    e.av1Hardware = false;
    // The four are H.264, HEVC in 8 bit, AV1 and memory, in that order; the memory hint set off
    // earlier has moved to the end.
    EXPECT_EQ(e.hinweise().size(), 4);
    EXPECT_EQ(e.hinweise()[1], QStringLiteral("HEVC nur in 8 Bit: Filme in 10 Bit ruckeln."));
    e.hevcHardware = false; // replaces the 10-bit hint
    // The last entry is taken from the result itself because its wording was compared above. What
    // is pinned here is the first three texts, their order and the total of four.
    EXPECT_EQ(e.hinweise(),
              (QStringList{QStringLiteral("Kein H.264 in Hardware \u2014 das Minimum jedes Senders fehlt."),
                           QStringLiteral("Kein HEVC (H.265) in Hardware: Filme in diesem Format laufen \u00FCber die "
                                          "Rechenkerne und ruckeln."),
                           QStringLiteral("Kein AV1 in Hardware: Inhalte in AV1 ruckeln oder bleiben schwarz."),
                           e.hinweise().last()}));
}

// The rate is width times height times the frames really shown, here 25 - 0.5 = 24.5 per second,
// which makes 50,803,200.
TEST(BenchmarkErgebnis, PixelsPerSecond)
{
    EXPECT_EQ(mitBild(25, 0.5, 0).bildpunkteJeSekunde(), 1920.0 * 1080.0 * 24.5);
    EXPECT_EQ(mitBild(25, 30, 0).bildpunkteJeSekunde(), 0.0); // more dropped than shown
    BenchmarkErgebnis ohneDrops = mitBild(25, 0, 0);
    // Unset drops are taken as zero, so the full 25 frames count. An unset width, further down,
    // has no such substitute and leaves the whole rate unknown.
    ohneDrops.verworfenJeSekunde.reset();
    EXPECT_EQ(ohneDrops.bildpunkteJeSekunde(), 1920.0 * 1080.0 * 25);
    // A frame rate of 0 means no picture was measured, so the answer is empty. That differs from
    // the 0.0 above, where a picture ran but the drops used it up.
    EXPECT_EQ(mitBild(0, 0, 0).bildpunkteJeSekunde(), std::nullopt);
    BenchmarkErgebnis ohneBreite = mitBild(25, 0, 0);
    ohneBreite.bildBreite.reset();
    EXPECT_EQ(ohneBreite.bildpunkteJeSekunde(), std::nullopt);
}

// Without a second argument the number gets one decimal, and the zero is kept: 59.96 becomes
// "60.0", not "60". Values that are not finite or not there share the same question mark.
TEST(BenchmarkErgebnis, NumbersForTheReport)
{
    EXPECT_EQ(benchZahl(2.25, 2), QStringLiteral("2.25"));
    EXPECT_EQ(benchZahl(59.96), QStringLiteral("60.0"));
    EXPECT_EQ(benchZahl(std::numeric_limits<double>::infinity()), QStringLiteral("?"));
    EXPECT_EQ(benchZahl(std::numeric_limits<double>::quiet_NaN()), QStringLiteral("?"));
    EXPECT_EQ(benchZahl(std::nullopt), QStringLiteral("?"));
}

// Compares the whole text, so the order of the lines, the separators and the final line break are
// all fixed here. With no hints to show, the hint line is left out entirely and the grade follows
// the decoder line directly.
TEST(BenchmarkErgebnis, ReportOfThisPlatformWithoutPicture)
{
    BenchmarkErgebnis e = ohneBild(12.34);
    e.oberflaecheFps = 58.666;
    e.rechenLeistung = 123.456;
    e.ramTotalMb = 16000;
    e.ramFreiMb = 9000;
    // The spaces around the model must be trimmed. The memory total is a fraction here and comes
    // out rounded, 15999.6 as 16000.
    const QVariantMap fakten{{QStringLiteral("modell"), QStringLiteral("  Intel Corporation NUC8i3BEH ")},
                             {QStringLiteral("os"), QStringLiteral("Debian GNU/Linux 12 (bookworm)")},
                             {QStringLiteral("cpu"), QStringLiteral("Intel(R) Celeron(R) J4125 (x86_64)")},
                             {QStringLiteral("kerne"), 4},
                             {QStringLiteral("ramTotalMb"), 15999.6}};
    // The last line is computed from the result: 16000 - 9000 = 7000 MB in use.
    EXPECT_EQ(leistungsBericht(e, fakten, e.hinweise()),
              QStringLiteral("LEISTUNGSTEST (vom Nutzer gestartet)\n"
                             "Box: Intel Corporation NUC8i3BEH \u00B7 Debian GNU/Linux 12 (bookworm)\n"
                             "CPU: Intel(R) Celeron(R) J4125 (x86_64) (4 Kerne)\n"
                             "GPU: ?\n"
                             "RAM: 16000 MB \u00B7 ROM: ?\n"
                             "Ausstattung: H.264-HW=unbekannt \u00B7 HEVC=unbekannt (10-Bit=unbekannt) \u00B7 "
                             "AV1=unbekannt\n"
                             "Siegel: Ausreichend\n"
                             "Bildpunkte/s: ? Mio.\n"
                             "Bild: kein Sender geoeffnet (kein Zugang eingerichtet)\n"
                             "Oberflaeche: 58.7 B/s, zaeh 12.3 %\n"
                             "Rechenleistung: 123.5 Mio. Schritte/s\n"
                             "Speicher: 7000 von 16000 MB belegt, 9000 MB frei\n"));
}

// The counterpart with a picture. The fields are chosen so that hints, maker, core description,
// storage and the processor note each appear, and the lines are then checked by index.
TEST(BenchmarkErgebnis, ReportWithPictureHintsMakerCoresStorageAndNote)
{
    BenchmarkErgebnis e = mitBild(25, 0.15, 5);
    e.h264Hardware = true;
    e.hevcHardware = true;
    e.hevc10BitHardware = false;
    e.av1Hardware = false;
    e.ramTotalMb = 1024;
    e.cpuNotiz = QStringLiteral("CPU 37 % (4 Kerne)");
    const QVariantMap fakten{{QStringLiteral("cpuHersteller"), QStringLiteral("Amlogic")},
                             {QStringLiteral("cpu"), QStringLiteral("S905X4")},
                             {QStringLiteral("cpuKerne"), QStringLiteral("4x Cortex-A55")},
                             {QStringLiteral("kerne"), 4},
                             {QStringLiteral("gpu"), QStringLiteral("Mali-G31")},
                             {QStringLiteral("romTotalGb"), 29.12},
                             {QStringLiteral("romFreiGb"), 20.06}};
    const QStringList zeilen = leistungsBericht(e, fakten, e.hinweise()).split(u'\n');
    EXPECT_EQ(zeilen[1], QStringLiteral("Box: ?"));
    EXPECT_EQ(zeilen[2], QStringLiteral("CPU: Amlogic S905X4 (4x Cortex-A55, 4 Kerne)"));
    EXPECT_EQ(zeilen[3], QStringLiteral("GPU: Mali-G31"));
    // Memory is a question mark although the result holds 1024 MB, because this line reads the
    // facts map, which has no total here.
    EXPECT_EQ(zeilen[4], QStringLiteral("RAM: ? \u00B7 ROM: 29.1 GB (20.1 GB frei)"));
    EXPECT_EQ(zeilen[5], QStringLiteral("Ausstattung: H.264-HW=ja \u00B7 HEVC=ja (10-Bit=nein) \u00B7 AV1=nein"));
    // The hint line takes index 6 and pushes the grade to 7; in a report without hints the grade
    // would stand at 6.
    EXPECT_TRUE(
        zeilen[6].startsWith(QStringLiteral("Hinweise: HEVC nur in 8 Bit: Filme in 10 Bit ruckeln. / Kein AV1")));
    EXPECT_EQ(zeilen[7], QStringLiteral("Siegel: Gut"));
    // 1920 * 1080 * (25 - 0.15) = 51,528,960, rounded to whole millions.
    EXPECT_EQ(zeilen[8], QStringLiteral("Bildpunkte/s: 52 Mio."));
    EXPECT_EQ(zeilen[9], QStringLiteral("Bild: 1920x1080 @ 25.0 B/s (verworfen 0.15/s, Decoder unbekannt)"));
    // The total alone is not enough: without the free amount nothing can be said about memory in
    // use.
    EXPECT_EQ(zeilen[12], QStringLiteral("Speicher: nicht auslesbar"));
    EXPECT_EQ(zeilen[13], QStringLiteral("CPU 37 % (4 Kerne)"));
    EXPECT_EQ(zeilen.size(), 15); // 14 lines, each ending with a break

    // A processor name that already begins with the maker must not get it a second time, and the
    // comparison ignores case: "amlogic" matches "Amlogic".
    QVariantMap gleicherHersteller = fakten;
    gleicherHersteller.insert(QStringLiteral("cpu"), QStringLiteral("amlogic S905X4"));
    EXPECT_EQ(leistungsBericht(e, gleicherHersteller, {}).split(u'\n')[2],
              QStringLiteral("CPU: amlogic S905X4 (4x Cortex-A55, 4 Kerne)"));
}

// The period is 1000 ms divided by the refresh rate, and the sluggish limit is one and a half
// periods: 1000 / 50 = 20 and 20 * 1.5 = 30.
TEST(BoxBenchmark, FramePeriodAndSluggishLimitFromTheRefreshRate)
{
    EXPECT_DOUBLE_EQ(BoxBenchmark::bildPeriodeMsBei(50), 20.0);
    EXPECT_DOUBLE_EQ(BoxBenchmark::zaehGrenzeMsBei(50), 30.0);
    // A rate of zero or below is no usable answer from a screen, so 60 Hz is assumed: 1000 / 60 =
    // 16.67 ms, and 25 ms for the limit. This also avoids a division by zero.
    EXPECT_DOUBLE_EQ(BoxBenchmark::bildPeriodeMsBei(0), 16.666666666666668);
    EXPECT_DOUBLE_EQ(BoxBenchmark::zaehGrenzeMsBei(-1), 25.0);
}

// Really computes for 20 ms. The figure depends on the machine, so only its sign can be checked.
TEST(BoxBenchmark, ComputingPowerCountsStepsOverItsSpan)
{
    EXPECT_GT(BoxBenchmark::rechenLeistung(std::chrono::milliseconds(20)), 0.0);
}
