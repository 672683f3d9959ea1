/*
 * Checks what AutoReport does at a program start: it notes how earlier processes ended, looks
 * through the log for findings and decides whether a report goes out. A test sets the log text and
 * the exit records, runs a start and then looks at the lines added to the log, the reports handed
 * over and the note on disk. That note carries the last reported case and its time from one start
 * to the next and holds repeats back. The log, the device probe and the report service are shared
 * by the process, so SetUp prepares them and TearDown removes the two fakes.
 */
#include "core/config/app_settings.h"
#include "core/crypto/crypto.h"
#include "core/diagnostics/auto_report.h"
#include "core/diagnostics/crash_log.h"
#include "core/diagnostics/device_probe.h"
#include "core/support/report_service.h"
#include "core/utils/app_paths.h"
#include "core/utils/clock.h"
#include "support/fake_clock.h"
#include "support/temp_app_root.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace tolvek;
using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kMinute = 60'000;

// Plays the platform. Tests fill in the exit records; the stack and the service note are fixed
// texts, so their place in the log can be compared.
struct GivenExits final : DeviceProbe
{
    QList<QVariantMap> records;
    // A copy: g++ 12 moves a member named in co_return.
    QCoro::Task<QList<QVariantMap>> exitReasons() override { co_return QList<QVariantMap>(records); }
    QCoro::Task<QStringList> absturzStapel() override { co_return QStringList{u"STAPEL von der Plattform"_s}; }
    QCoro::Task<QStringList> dienstNotizen() override { co_return QStringList{u"DIENST-NOTIZ von der Plattform"_s}; }
};

// Plays the report service and keeps what it was given. A call is recorded before it is answered,
// so failed attempts count in "sent" as well.
struct SentReports final : ReportService
{
    struct Report
    {
        QString area;
        QString text;
        bool withLog;
    };
    QList<Report> sent;
    // No value means the report was accepted; a text is the reason for the failure.
    std::optional<QString> answer;

    QCoro::Task<std::optional<QString>> send(QString area, QString text, bool withLog) override
    {
        sent.append({area, text, withLog});
        co_return std::optional<QString>(answer);
    }
};

// Time and memory are variants so that a test can pass unusable values, such as a word for the
// time.
QVariantMap exitRecord(QVariant timestamp, int reason, const QString &text, QVariant rssKb)
{
    return {{u"timestamp"_s, timestamp}, {u"reason"_s, reason}, {u"reasonText"_s, text}, {u"rssKb"_s, rssKb}};
}

// Builds a log line with time and memory mark in front. logLines() cuts at the first separator, so
// it gives back just the text.
QString line(const QString &text)
{
    return u"[2026-12-15T20:00:00.000] MARKE 180MB \u00B7 "_s + text + u'\n';
}

// Has the time alone in front of the text, without the memory mark that line() adds.
QString watchdogLine(const QString &text)
{
    return u"[2026-12-15T20:01:00.000] "_s + text + u'\n';
}

// The start line of an earlier version; kStart below is that of the version the tests run as, so a
// log can hold two sessions.
const QString kOldStart = line(u"SITZUNG START 1.19.318 (390) linux TV=false"_s);
const QString kStart = line(u"SITZUNG START 1.19.319 (391) linux TV=false"_s);
const QString kStall =
    watchdogLine(u"WACHHUND STILL Hauptthread antwortet seit 9s nicht \u00B7 zuletzt: Menue/live \u00B7 RSS 180MB"_s);
const QString kNoPicture =
    watchdogLine(u"WACHHUND OHNE BILD seit 11s, Hauptthread laeuft \u00B7 zuletzt: Menue/start \u00B7 RSS 180MB"_s);
const QString kClean = line(u"SITZUNG ENDE sauber"_s);

QString readText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// A failed ASSERT leaves this helper alone; the calling test is marked as failed but goes on.
void writeText(const QString &path, const QString &text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
}

class AutoReportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CrashLog::write(u"x"_s, {}, {}); // drops notes left by an earlier test
        // The temporary root already exists, since members are built before SetUp, and init takes
        // the log path from the root in force at that moment.
        QCoro::waitFor(CrashLog::init());
        DeviceProbe::install(&probe);
        ReportService::install(&reports);
        // Reports go out for beta users only, so the tests start from there.
        settings.betaUpdates = true;
    }
    void TearDown() override
    {
        DeviceProbe::install(nullptr);
        ReportService::install(nullptr);
    }

    /// One start: the check runs over the log as it stands; answers the lines it wrote, without their prefix.
    QStringList start()
    {
        // The lines are counted beforehand because the check appends to the log: what stands after
        // the old count is new.
        const qsizetype before = logLines().size();
        QCoro::waitFor(report.pruefeUndMelde());
        // Queued lines have to be in the file before it is read again.
        CrashLog::spuelen();
        return logLines().mid(before);
    }
    QStringList logLines() const
    {
        QStringList out;
        // A line without a separator, such as "NAVIGATION: leer", becomes an empty entry but still
        // counts, which keeps the offset in start() right.
        for (const QString &l : readText(CrashLog::path()).split(u'\n', Qt::SkipEmptyParts))
            out << l.section(u" \u00B7 "_s, 1, -1);
        return out;
    }
    void setLog(const QString &text) { writeText(CrashLog::path(), text); }
    QString notePath() const { return root.supportFile(AutoReport::kNotizDatei); }
    QString note() const { return readText(notePath()); }
    void setNote(const QString &text) { writeText(notePath(), text); }

    test::TempAppRoot root;
    test::FakeClock clock;
    AppSettings settings;
    GivenExits probe;
    SentReports reports;
    // Declared last because it is built from pointers to the settings and the clock, which have to
    // exist before it and outlast it.
    AutoReport report{&settings, &clock};
};

} // namespace

TEST_F(AutoReportTest, EveryStartNotesTheEarlierEndsTheMemoryAndTheStartLineAndOnlyBetaUsersAreReported)
{
    settings.betaUpdates = false;
    settings.tvMode = true;
    // Four records go in and three come out: the oldest is left off. 307712 KB are 300.5 MB and
    // appear as 301MB, the negative size appears as 0MB and the time that is no number as "?".
    // Record times are milliseconds, so the expected text multiplies by 1000 for isoLocalTime.
    probe.records = {exitRecord(qint64(1765900000000), 3, u"LOW_MEMORY"_s, 102400),
                     exitRecord(qint64(1765800000000), 4, u"CRASH_NATIVE"_s, 307712),
                     exitRecord(u"gestern"_s, 6, u"ANR"_s, -5), exitRecord(qint64(1765600000000), 4, u"CRASH"_s, 1)};
    setLog(kOldStart + kStall + u"NAVIGATION: leer\n"_s);

    const QStringList lines = start();
    EXPECT_EQ(lines, (QStringList{
                         DeviceProbe::exitLine(probe.records.at(0)),
                         u"ENDE DAVOR CRASH_NATIVE \u00B7 "_s + isoLocalTime(qint64(1765800000000) * 1000) +
                             u" \u00B7 RSS 301MB"_s,
                         u"ENDE DAVOR ANR \u00B7 ? \u00B7 RSS 0MB"_s,
                         u"STAPEL von der Plattform"_s,
                         u"DIENST-NOTIZ von der Plattform"_s,
                         u"SPEICHER-STAND nicht verfuegbar"_s,
                         u"SITZUNG START 1.19.319 (391) linux TV=true"_s,
                     }));
    // The log holds a stall and a marker, yet without beta updates nothing is sent and no note is
    // written.
    EXPECT_TRUE(reports.sent.isEmpty());
    EXPECT_FALSE(QFile::exists(notePath()));

    // The same start of a beta user: the small process that the system ended for memory is not reported; the
    // stall and the marker are.
    settings.betaUpdates = true;
    settings.tvMode = false;
    setLog(kOldStart + kStall + u"NAVIGATION: leer\n"_s);
    const QStringList beta = start();
    // Skips the six lines before the start line: three earlier ends, the stack, the service note
    // and the memory state. 102400 KB are 100 MB, far below the usual 250 MB, so this end is put
    // down to other programs and the search for a cause goes on to the log.
    EXPECT_EQ(beta.mid(6, 2),
              (QStringList{u"SITZUNG START 1.19.319 (391) linux TV=false"_s,
                           u"LETZTES ENDE war fremder Speicherdruck (App nur 100MB gross, Betrieb rund 250MB) \u2014 "
                           u"kein Bericht"_s}));
    EXPECT_EQ(beta.last(), u"AUTO-BERICHT gesendet (Wachhund: Stillstand ohne Prozess-Ende)"_s);
}

TEST_F(AutoReportTest, TheCauseComesFromTheExitOrTheWatchdogFindingsOfThePreviousSession)
{
    const QString failure = u"CRASH_NATIVE"_s;
    // An exit record that counts as a failure comes before the watchdog, and it counts even if the
    // log says the session ended cleanly. LOW_MEMORY counts here because 409600 KB are 400 MB,
    // above the usual size. Watchdog findings matter only after the last start line, while markers
    // matter anywhere in the log and give the weakest cause.
    const struct
    {
        QString log;
        QList<QVariantMap> exits;
        QString cause; // empty: no report
    } cases[] = {
        {kOldStart + kStall + kNoPicture, {}, u"Wachhund: Stillstand UND kein Bild (ohne Prozess-Ende)"_s},
        {kOldStart + kNoPicture, {}, u"Wachhund: kein Bild, Hauptthread lief weiter"_s},
        {kStall, {}, u"Wachhund: Stillstand ohne Prozess-Ende"_s},      // no earlier start line in the tail
        {kOldStart + kStall + kClean + kStart + kClean, {}, QString()}, // a finding of an older session
        {kOldStart + kStall + u"BILDLAST gelernt: 4 Plakate\n"_s + kStart,
         {},
         u"Auffaelligkeiten im Protokoll (kein Absturz)"_s}, // a marker anywhere counts
        {kOldStart + line(u"SCHWARZBILD erkannt"_s), {}, u"Auffaelligkeiten im Protokoll (kein Absturz)"_s},
        {kOldStart + kStall, {exitRecord(qint64(1765900000000), 4, failure, 409600)}, failure},
        {kOldStart + kClean, {exitRecord(qint64(1765900000000), 4, failure, 409600)}, failure},
        {kOldStart + kClean, {exitRecord(qint64(1765900000000), 3, u"LOW_MEMORY"_s, 409600)}, u"LOW_MEMORY"_s},
        {kOldStart + kClean, {exitRecord(qint64(1765900000000), 1, u"EXIT_SELF"_s, 409600)}, QString()},
        {kOldStart + kClean, {}, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.log.toStdString());
        // Without this the note of an earlier case would hold back the cases that rest on markers
        // alone, since the clock stands still in this loop.
        QFile::remove(notePath());
        QFile::remove(notePath() + u".bak"_s);
        reports.sent.clear();
        probe.records = c.exits;
        setLog(c.log);
        const QStringList lines = start();
        if (c.cause.isEmpty()) {
            EXPECT_TRUE(reports.sent.isEmpty());
            EXPECT_FALSE(lines.last().startsWith(u"AUTO-BERICHT"_s)) << lines.last().toStdString();
            continue;
        }
        ASSERT_EQ(reports.sent.size(), 1);
        EXPECT_EQ(reports.sent[0].area, u"crash"_s);
        EXPECT_TRUE(reports.sent[0].withLog);
        // The version in the text is that of the running program, 1.19.319, even where the session
        // in the log belongs to 1.19.318.
        EXPECT_EQ(reports.sent[0].text,
                  u"AUTOMATISCHER BERICHT (niemand hat ihn getippt)\nAnlass: "_s + c.cause +
                      u"\nFassung: 1.19.319 (391)\nIm Protokoll steht, was unmittelbar davor lief \u2014 suche nach "
                      u"SITZUNG START, WACHHUND, SPEICHER und MESSUNG."_s);
        EXPECT_EQ(lines.last(), u"AUTO-BERICHT gesendet ("_s + c.cause + u')');
    }
}

TEST_F(AutoReportTest, TheNoteNamesTheCaseSoThatOneCaseGoesOutOnceAndTwoStallsBothDo)
{
    // A log that fills the whole tail: every case has the same length, only what happened tells them apart.
    const QString history = line(QString(31000, u'a'));
    // The history line alone is longer than the 30000 characters that are looked at, so what is
    // added behind it does not change the length in the signature.
    const QString firstStall = history + kOldStart + kStall;
    setLog(firstStall);
    start();
    ASSERT_EQ(reports.sent.size(), 1);
    // The last part is the first 16 hex digits of the SHA-256 of the finding's line, without its
    // line break.
    const QString signature =
        u"0|30000|"_s + QString::fromLatin1(crypto::sha256(kStall.trimmed().toUtf8()).toHex().left(16));
    // The note has two lines: the signature of the case and the time of the report in
    // milliseconds.
    EXPECT_EQ(note(), signature + u'\n' + QString::number(clock.nowMs()));

    // The same log again (the start that reported it ended before its own start line reached the file).
    clock.advanceMs(5 * kMinute);
    // Replaces the whole file, and with it the lines that the first start had added.
    setLog(firstStall);
    const QStringList again = start();
    EXPECT_EQ(reports.sent.size(), 1);
    EXPECT_EQ(again.last(), u"SITZUNG START 1.19.319 (391) linux TV=false"_s) << "no line when the case matches";

    // Another stall, minutes after the last report: findings of the watchdog are not held back by the hour.
    setLog(history + kOldStart + QString(kStall).replace(u"seit 9s"_s, u"seit 23s"_s));
    // Only the seconds in the stall line differ, 23 instead of 9. The length in the signature
    // stays 30000, so the hash alone makes this a new case.
    start();
    EXPECT_EQ(reports.sent.size(), 2);
    EXPECT_TRUE(note().startsWith(u"0|30000|"_s));
    EXPECT_NE(note().section(u'\n', 0, 0), signature);
}

TEST_F(AutoReportTest, MarkersAloneAreReportedAtMostOnceAnHour)
{
    // The session ends cleanly and has no watchdog finding, which leaves the marker as the sole
    // cause.
    setLog(kOldStart + line(u"PUFFER nicht erhoeht: Speicher knapp"_s) + kClean);
    start();
    ASSERT_EQ(reports.sent.size(), 1);
    const qint64 firstReport = clock.nowMs();

    clock.advanceMs(59 * kMinute);
    start(); // the marker is still in the tail
    EXPECT_EQ(reports.sent.size(), 1);

    // Exactly 60 minutes after the first report is enough. The start at 59 minutes must not have
    // renewed the time in the note, or this one would come just a minute later and be held back.
    clock.advanceMs(kMinute);
    start();
    EXPECT_EQ(reports.sent.size(), 2);
    // The time moves on with the second report, so the next hour is counted from there.
    EXPECT_EQ(note().section(u'\n', 1), QString::number(firstReport + 60 * kMinute));
}

TEST_F(AutoReportTest, AFailedSendKeepsTheNoteSoTheNextStartReportsTheCaseAgain)
{
    // A note of another case, ten minutes old. It does not hold the stall back, because the hour
    // applies to markers alone.
    const QString earlier = u"0|120|0123456789abcdef\n"_s + QString::number(clock.nowMs() - 10 * kMinute);
    setNote(earlier);
    setLog(kOldStart + kStall);
    reports.answer = u"Keine Verbindung zum Server."_s;
    EXPECT_EQ(start().last(), u"AUTO-BERICHT fehlgeschlagen: Keine Verbindung zum Server."_s);
    // Writing the new signature despite the failure would make the next start take the case for
    // reported.
    EXPECT_EQ(note(), earlier);

    reports.answer.reset();
    setLog(kOldStart + kStall);
    EXPECT_EQ(start().last(), u"AUTO-BERICHT gesendet (Wachhund: Stillstand ohne Prozess-Ende)"_s);
    // Two attempts, the failed one and the accepted one.
    EXPECT_EQ(reports.sent.size(), 2);
    EXPECT_NE(note(), earlier);
}

TEST_F(AutoReportTest, OnlyANoteOfThisProgramHoldsMarkersBack)
{
    // Ten minutes ago is well within the hour, so a note that is recognised must hold the marker
    // back.
    const QString recent = QString::number(clock.nowMs() - 10 * kMinute);
    // A note counts if its first line has the form of a signature, with or without the hash, and
    // its second line is a number. Otherwise it is treated as if there were none and the report
    // goes out.
    const struct
    {
        QString note;
        bool reported;
    } cases[] = {
        {u"0|30000|0123456789abcdef\n"_s + recent, false},
        {u"0|30000\n"_s + recent, false},      // written by an earlier version: its time still counts
        {u"0|30000|0123456789abcdef"_s, true}, // no time
        {u"0|30000|0123456789abcdef\nneulich"_s, true},
        {u"Einkaufsliste\n"_s + recent, true},
        {QString(), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.note.toStdString());
        reports.sent.clear();
        setNote(c.note);
        // Removes a copy that an earlier round may have left, so that the note just set is the one
        // that decides.
        QFile::remove(notePath() + u".bak"_s);
        setLog(kOldStart + line(u"NAVIGATION: Fokus verloren"_s));
        start();
        EXPECT_EQ(reports.sent.size(), c.reported ? 1 : 0);
    }
}

TEST_F(AutoReportTest, WithoutALogNothingIsReported)
{
    // Folders cannot be made under /proc, whatever rights the test runs with, so the log gets no
    // path.
    AppPaths::setRoot(u"/proc/version/none"_s); // a folder that cannot be created
    QCoro::waitFor(CrashLog::init());
    ASSERT_TRUE(CrashLog::path().isEmpty());
    probe.records = {};
    // Called directly because start() compares the log file before and after, and here there is
    // none.
    QCoro::waitFor(report.pruefeUndMelde());
    EXPECT_TRUE(reports.sent.isEmpty());

    // With a failure, the report goes out all the same; there is just no note to keep.
    probe.records = {exitRecord(qint64(1765900000000), 4, u"CRASH_NATIVE"_s, 409600)};
    QCoro::waitFor(report.pruefeUndMelde());
    EXPECT_EQ(reports.sent.size(), 1);
    CrashLog::write(u"x"_s, {}, {}); // drops the queued notes
}
