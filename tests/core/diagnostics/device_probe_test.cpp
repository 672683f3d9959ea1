/*
 * Checks how facts reported by a platform are judged and put into words: exit records, memory
 * figures, the list of codecs and the name of a Mac. The wording and the decisions are mostly
 * tested through static functions that take the data as an argument, so no real device is needed.
 * The objects that fetch such data are asked twice: once as this platform provides them, where
 * nothing is known, and once as local subclasses that override only the fetching and leave the
 * decisions to the base class. The difference between "no" and "not known" runs through all of it:
 * an empty list of codecs gives an empty answer, not false.
 */
#include "core/diagnostics/codec_inventar.h"
#include "core/diagnostics/cpu_probe.h"
#include "core/diagnostics/device_probe.h"
#include "core/diagnostics/mac_anzeigename.h"
#include "core/utils/clock.h"
#include "l10n/app_localizations.h"

#include <gtest/gtest.h>

using namespace tolvek;

namespace {

// Both values are QVariant, so a case can pass a wrong type on purpose. Without a memory value the
// key is left out, which is not the same as a value of 0.
QVariantMap record(QVariant reason, QVariant rssKb = {})
{
    QVariantMap r{{QStringLiteral("reason"), reason}};
    if (rssKb.isValid())
        r.insert(QStringLiteral("rssKb"), rssKb);
    return r;
}

} // namespace

// Sizes arrive in KB and are judged in MB: 102400 / 1024 = 100 and 1536 / 1024 = 1.5, rounded to
// 2. For reason 3 the size decides whether the system was to blame; the limit lies somewhere
// between 100 and 300 MB, and an unknown size counts as small. The same 100 MB with reason 1 is no
// failure at all.
TEST(DeviceProbe, JudgesExitRecords)
{
    struct Case
    {
        QVariantMap record;
        bool ausfall;
        bool fremd;
        qint64 rss;
    };
    const Case cases[] = {
        {record(3, 102400), true, true, 100},  // ended for memory while small: the system was short
        {record(3, 307200), true, false, 300}, // ended for memory while big: its own fault
        {record(3), true, true, 0},            // unknown memory counts as 0
        {record(9, 1536), true, false, 2},     // 1.5 MB rounds up
        {record(1, 102400), false, false, 100},
        {record(QStringLiteral("3"), -5), false, false, 0}, // a text is no reason code, a negative size no size
        {record(qint64(6), 1000.0), true, false, 0},        // a real is no size
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.record.value(QStringLiteral("reason")).toString().toStdString());
        EXPECT_EQ(DeviceProbe::istAusfall(c.record), c.ausfall);
        EXPECT_EQ(DeviceProbe::fremderSpeicherdruck(c.record), c.fremd);
        EXPECT_EQ(DeviceProbe::rssMb(c.record), c.rss);
    }
}

// The sizes are rounded to whole MB: 524288 / 1024 = 512, and 300000 / 1024 = 292.97 gives 293.
// The stack loses the blank space at its two ends, while the break between its frames stays.
TEST(DeviceProbe, ExitLineWritesKnownFiguresAndTheTrimmedStack)
{
    const qint64 ms = 1772352309123;
    const QVariantMap full{{QStringLiteral("timestamp"), ms},
                           {QStringLiteral("reason"), 4},
                           {QStringLiteral("reasonText"), QStringLiteral("CRASH_NATIVE")},
                           {QStringLiteral("rssKb"), 524288},
                           {QStringLiteral("pssKb"), 300000},
                           {QStringLiteral("description"), QStringLiteral("signal 11")},
                           {QStringLiteral("trace"), QStringLiteral("\n  #0 pc 0001\n#1 pc 0002 \n")}};
    // The time is formatted with the same function the log uses, so the test holds in any time
    // zone. It expects microseconds, so the milliseconds are multiplied by 1000.
    EXPECT_EQ(DeviceProbe::exitLine(full),
              QStringLiteral("LETZTES ENDE CRASH_NATIVE \u00B7 %1 \u00B7 RSS 512MB \u00B7 PSS 293MB \u00B7 signal 11\n"
                             "LETZTES ENDE \u2014 Stapel:\n#0 pc 0001\n#1 pc 0002")
                  .arg(isoLocalTime(ms * 1000)));

    // A time stamp given as text is not accepted and becomes a question mark, as do the missing
    // sizes. An empty description and a blank stack vanish together with their separators.
    const QVariantMap bare{{QStringLiteral("reasonText"), QStringLiteral("LOW_MEMORY")},
                           {QStringLiteral("timestamp"), QStringLiteral("gestern")},
                           {QStringLiteral("description"), QString()},
                           {QStringLiteral("trace"), QStringLiteral("  ")}};
    EXPECT_EQ(DeviceProbe::exitLine(bare),
              QStringLiteral("LETZTES ENDE LOW_MEMORY \u00B7 ? \u00B7 RSS ? \u00B7 PSS ?"));
}

TEST(DeviceProbe, MemoryLineOfFacts)
{
    EXPECT_EQ(DeviceProbe::memoryLineAus({}), QStringLiteral("SPEICHER-STAND nicht verfuegbar"));

    // The Dalvik figure is left out on purpose: one missing value appears as null within the line,
    // while an empty map replaces the whole line.
    QVariantMap facts{{QStringLiteral("totalPssMb"), 180},  {QStringLiteral("nativePssMb"), 60},
                      {QStringLiteral("graphicsMb"), 40},   {QStringLiteral("geraeteKlasseMb"), 512},
                      {QStringLiteral("availMb"), 300},     {QStringLiteral("totalMb"), 2048},
                      {QStringLiteral("thresholdMb"), 216}, {QStringLiteral("lowMemory"), true}};
    EXPECT_EQ(DeviceProbe::memoryLineAus(facts),
              QStringLiteral("SPEICHER-STAND App 180MB (nativ 60, Grafik 40, Dalvik null) Geraeteklasse 512MB \u00B7 "
                             "System frei 300/2048MB (Schwelle 216MB, SYSTEM IST KNAPP)"));

    // The same facts with enough memory lose the warning in the brackets. The screen and video
    // parts appear only now that their keys are present, and the density of 2.0 is written without
    // decimals.
    facts.insert(QStringLiteral("lowMemory"), false);
    facts.insert(QStringLiteral("screenW"), 1920);
    facts.insert(QStringLiteral("screenH"), 1080);
    facts.insert(QStringLiteral("density"), 2.0);
    facts.insert(QStringLiteral("densityDpi"), 320);
    facts.insert(QStringLiteral("videoViews"), 1);
    EXPECT_TRUE(DeviceProbe::memoryLineAus(facts).endsWith(
        QStringLiteral("(Schwelle 216MB) \u00B7 Schirm 1920x1080@2 (320dpi) \u00B7 Videoflaechen 1")));
}

// Uses the shared instances just as they are on the platform that runs the tests. Lists and maps
// come back empty, and questions to be answered with yes or no give no value, so a caller can't
// take "unknown" for "missing".
TEST(DeviceProbe, ThisPlatformKnowsNoExitsMemoryCodecsOrLoad)
{
    DeviceProbe &probe = DeviceProbe::instance();
    EXPECT_TRUE(QCoro::waitFor(probe.exitReasons()).isEmpty());
    EXPECT_FALSE(QCoro::waitFor(probe.lastExit()).has_value());
    EXPECT_TRUE(QCoro::waitFor(probe.memory()).isEmpty());
    EXPECT_EQ(QCoro::waitFor(probe.memoryLine()), QStringLiteral("SPEICHER-STAND nicht verfuegbar"));

    CodecInventar &codecs = CodecInventar::instance();
    EXPECT_TRUE(QCoro::waitFor(codecs.laden()).isEmpty());
    EXPECT_FALSE(QCoro::waitFor(codecs.kannHardware(QStringLiteral("video/avc"))).has_value());
    EXPECT_FALSE(QCoro::waitFor(codecs.kannHardware(QStringLiteral("video/hevc"), true)).has_value());
    EXPECT_FALSE(QCoro::waitFor(codecs.exoPlayerEmpfohlen()).has_value());
    EXPECT_TRUE(QCoro::waitFor(codecs.zusammenfassung()).isEmpty());

    EXPECT_FALSE(QCoro::waitFor(CpuProbe::instance().messen()).has_value());
}

TEST(DeviceProbe, APlatformWithRecordsAndFactsAnswersTheNewestRecordAndItsMemoryLine)
{
    // Overrides only the two sources. lastExit and memoryLine come from the base class and have to
    // reach these versions through virtual calls.
    struct Recorded final : DeviceProbe
    {
        QCoro::Task<QList<QVariantMap>> exitReasons() override { co_return QList<QVariantMap>{record(3), record(4)}; }
        QCoro::Task<QVariantMap> memory() override { co_return QVariantMap{{QStringLiteral("totalPssMb"), 90}}; }
    } probe;
    // The first record of the list counts as the newest, so a platform must deliver them in that
    // order.
    EXPECT_EQ(QCoro::waitFor(probe.lastExit()), record(3));
    EXPECT_TRUE(QCoro::waitFor(probe.memoryLine()).startsWith(QStringLiteral("SPEICHER-STAND App 90MB (nativ null,")));
}

TEST(CodecInventar, HardwareQuestionsOverAList)
{
    // The three flags of an entry are hardware, software and 10 bit, followed by the largest width
    // and height. HEVC is listed twice so that its 10 bit ability belongs to the software decoder
    // only.
    const QList<CodecEintrag> liste{
        {QStringLiteral("video/avc"), true, false, false, 1920, 1080},
        {QStringLiteral("video/hevc"), false, true, true, 4096, 2160}, // software, even with 10 bit
        {QStringLiteral("video/hevc"), true, false, false, 3840, 2160},
        {QStringLiteral("video/av01"), true, false, true, 3840, 2160},
    };
    struct Case
    {
        const char *mime;
        bool zehnBit;
        bool antwort;
    };
    // HEVC in 10 bit must be refused: one entry has the hardware and another the 10 bits, but both
    // have to hold for the same entry. MPEG-2 isn't in the list and gives a plain false.
    const Case cases[] = {
        {"video/avc", false, true}, {"video/hevc", false, true},   {"video/hevc", true, false},
        {"video/av01", true, true}, {"video/mpeg2", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mime);
        EXPECT_EQ(CodecInventar::kannHardwareIn(liste, QString::fromLatin1(c.mime), c.zehnBit), c.antwort);
    }
    // With no entries at all the list was not available, so nothing can be said even about H.264.
    EXPECT_EQ(CodecInventar::kannHardwareIn({}, QStringLiteral("video/avc"), false), std::nullopt);
}

// Hardware for either HEVC or H.264 is enough for a yes. A list that holds neither gives a
// definite false, since the device did report its codecs.
TEST(CodecInventar, FilmsPreferHardwareHevcElseH264)
{
    // Supplies the list in place of a platform. It can be exchanged between the questions below,
    // so each answer must come from the current list and not from an earlier one.
    struct Listed final : CodecInventar
    {
        QList<CodecEintrag> liste;
        // A copy: g++ 12 moves a member named in co_return.
        QCoro::Task<QList<CodecEintrag>> laden() override { co_return QList<CodecEintrag>(liste); }
    } codecs;
    const CodecEintrag avc{QStringLiteral("video/avc"), true, false, false, 0, 0};
    const CodecEintrag hevc{QStringLiteral("video/hevc"), true, false, false, 0, 0};
    const CodecEintrag mp3{QStringLiteral("audio/mpeg"), false, true, false, 0, 0};

    codecs.liste = {hevc};
    EXPECT_EQ(QCoro::waitFor(codecs.exoPlayerEmpfohlen()), true);
    codecs.liste = {avc};
    EXPECT_EQ(QCoro::waitFor(codecs.exoPlayerEmpfohlen()), true);
    codecs.liste = {mp3};
    EXPECT_EQ(QCoro::waitFor(codecs.exoPlayerEmpfohlen()), false);
    EXPECT_EQ(QCoro::waitFor(codecs.kannHardware(QStringLiteral("audio/mpeg"))), false) << "software only";
    // One line per known format, however few the device lists.
    EXPECT_EQ(QCoro::waitFor(codecs.zusammenfassung()).size(), 14);
}

// Of several hardware entries the largest size is named, so 4096 x 2304 wins over 1920 x 1080. For
// software decoders the size is left out even when it is known, and audio formats only say whether
// they are present.
TEST(CodecInventar, SummaryNamesEveryFormatInTableOrder)
{
    const QList<CodecEintrag> liste{
        {QStringLiteral("video/avc"), true, false, false, 1920, 1080},
        {QStringLiteral("video/avc"), true, false, false, 4096, 2304},
        {QStringLiteral("video/hevc"), false, true, false, 8192, 4320}, // only software: no size
        {QStringLiteral("video/av01"), true, false, false, 0, 0},       // hardware without a known size
        {QStringLiteral("audio/aac"), false, true, false, 0, 0},
        {QStringLiteral("audio/flac"), false, true, false, 0, 0},
    };
    // The texts are translated, so the language is fixed to English here instead of being taken
    // from the surroundings.
    const LEn en;
    EXPECT_EQ(
        CodecInventar::zusammenfassungAus(liste, en),
        (QStringList{QStringLiteral("H.264: hardware, up to 4096\u00D72304"),
                     QStringLiteral("HEVC (H.265): software only"), QStringLiteral("AV1: hardware"),
                     QStringLiteral("VP9: not present"), QStringLiteral("MPEG-4: not present"),
                     QStringLiteral("MPEG-2: not present"), QStringLiteral("AAC: present"),
                     QStringLiteral("AC-3 (Dolby Digital): not present"),
                     QStringLiteral("E-AC-3 (Dolby Digital Plus): not present"), QStringLiteral("DTS: not present"),
                     QStringLiteral("DTS-HD: not present"), QStringLiteral("TrueHD: not present"),
                     QStringLiteral("Opus: not present"), QStringLiteral("FLAC: present")}));
    // No list gives no lines, because fourteen times "not present" would claim something that
    // isn't known.
    EXPECT_TRUE(CodecInventar::zusammenfassungAus({}, en).isEmpty());
}

// A known identifier gives the name from the table, even when the system reports none. For an
// unknown one the reported name is used, unless it is empty or "Unknown Model"; then the
// identifier itself is shown in brackets. The chip is added after a dot only when it is given, so
// "Mac99,1" with "Apple M9" ends in both.
TEST(MacAnzeigename, TableFallbacksAndBrand)
{
    struct Case
    {
        const char *marke;
        const char *kennung;
        const char *name;
        const char *erwartet;
    };
    const Case cases[] = {
        {"Apple M2", "Mac14,7", "", "MacBook Pro 13\" \u00B7 Apple M2"},
        {"", "Mac16,11", "Mac mini", "Mac mini"},
        {"", "Mac13,2", "", "Mac Studio"},
        {"", "MacBookPro18,1", "", "MacBook Pro 16\""},
        {"", "Mac15,13", "", "MacBook Air 15\""},
        {"", "iMac21,2", "", "iMac 24\""},
        {"Apple M9", "Mac99,1", "Unknown Model", "Mac (Mac99,1) \u00B7 Apple M9"},
        {"", "Mac99,1", "", "Mac (Mac99,1)"},
        {"", "Mac99,2", "MacBook Neo", "MacBook Neo"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(macAnzeigename(QString::fromUtf8(c.marke), QString::fromUtf8(c.kennung), QString::fromUtf8(c.name)),
                  QString::fromUtf8(c.erwartet));
}
