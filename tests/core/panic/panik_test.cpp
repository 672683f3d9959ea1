/*
 * Tests the sequence that triggers a wipe on two ways in, Qt keys given to annehmen() and native
 * key codes sent over a method channel, and then the wipe itself. For the recognition tests
 * loeschen() is replaced by a counter, so they delete nothing; the last test runs the real one
 * against a counting tracker. Time comes from a fake clock that moves only when a test advances
 * it, which makes the limits exact. The fixture switches the shared settings to TV mode, since the
 * sequence has no effect without it.
 */
#include "core/config/app_settings.h"
#include "core/metadata/new_items_tracker.h"
#include "core/panic/panik.h"
#include "core/utils/method_channel.h"
#include "host/channel_registry.h"
#include "support/fake_clock.h"
#include "support/log_notes.h"
#include "support/temp_app_root.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <gtest/gtest.h>

using namespace tolvek;

namespace {

/// A panic whose wipe only counts.
class ZaehlendePanik final : public Panik
{
public:
    using Panik::Panik;
    // Finishes without suspending, so `wipes` is already raised when the call returns and the
    // tests can check it without running an event loop.
    QCoro::Task<> loeschen() override
    {
        ++wipes;
        co_return;
    }
    int wipes = 0;
};

// Takes the tracker's place through Seam, so the test can see that the wipe reached it, and how
// often.
class VergessenZaehler final : public NewItemsTracker
{
public:
    QCoro::Task<> allesVergessen() override
    {
        ++vergessen;
        co_return;
    }
    int vergessen = 0;
};

/// The host's side of the channels: one handler per channel, as the runner keeps them.
class Kanaele final : public host::ChannelRegistry
{
public:
    // Registers itself globally for its lifetime. It has to exist before a panic is started on it
    // and is declared first, so that it is destroyed last.
    Kanaele() { MethodChannel::setRegistry(this); }
    ~Kanaele() override { MethodChannel::setRegistry(nullptr); }
    // An empty handler unregisters the channel; a second one for the same channel replaces the
    // first.
    void setHandler(const QString &channel, Handler handler) override
    {
        if (handler)
            m_handler.insert(channel, std::move(handler));
        else
            m_handler.remove(channel);
    }
    // Without a handler the reply is still called, with an empty message, so a waiting caller gets
    // an answer. value() hands out a copy, which stays valid even if the handler unregisters
    // itself during the call.
    void send(const QString &channel, const QByteArray &message, ReplyFn reply) override
    {
        if (m_handler.contains(channel))
            m_handler.value(channel)(message, std::move(reply));
        else
            reply({});
    }

private:
    QHash<QString, Handler> m_handler;
};

class PanikTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QCoro::waitFor(AppSettings::instance().load());
        // Remembered after loading and put back in TearDown, because AppSettings is a singleton
        // that later tests share.
        m_tv = AppSettings::instance().tvMode;
        AppSettings::instance().tvMode = true;
    }
    void TearDown() override { AppSettings::instance().tvMode = m_tv; }

    test::TempAppRoot root;
    test::FakeClock clock;

private:
    bool m_tv = false;
};

constexpr int kRunter = Qt::Key_ChannelDown;
constexpr int kRauf = Qt::Key_ChannelUp;
constexpr int kOk = Qt::Key_Return;

} // namespace

TEST_F(PanikTest, TheSequenceWithinFiveSecondsWipesAnythingElseNot)
{
    struct Druck
    {
        int key;
        // Time since the previous key, not since the start of the sequence.
        qint64 nachMs;
    };
    struct Fall
    {
        const char *name;
        QList<Druck> drucke;
        // Either 0 or 1; it also serves as the expected number of handled keys and tells whether
        // the last key is handled.
        int wipes;
    };
    const QList<Druck> folge = {{kRunter, 0}, {kRauf, 300}, {kRunter, 300}, {kOk, 300}, {kOk, 300}, {kOk, 300}};
    // The limits in numbers: five gaps of 300 ms make 1500 ms and wipe, five of 1200 ms make 6000
    // ms and do not. With OKs 100 ms apart the second comes too soon after the first, while the
    // third, 200 ms after the first, counts again; that leaves two OKs where three are needed. The
    // last case shows that only the end of the run has to match, so an extra OK in front does no
    // harm.
    const Fall faelle[] = {
        {"within 5 s", folge, 1},
        {"pages and media keys mix",
         {{Qt::Key_PageDown, 0},
          {Qt::Key_MediaNext, 300},
          {Qt::Key_MediaPrevious, 300},
          {Qt::Key_Select, 300},
          {Qt::Key_Enter, 300},
          {kOk, 300}},
         1},
        {"over 6 s", {{kRunter, 0}, {kRauf, 1200}, {kRunter, 1200}, {kOk, 1200}, {kOk, 1200}, {kOk, 1200}}, 0},
        {"an arrow inside",
         {{kRunter, 0}, {kRauf, 300}, {Qt::Key_Down, 300}, {kRunter, 300}, {kOk, 300}, {kOk, 300}, {kOk, 300}},
         0},
        {"a digit inside",
         {{kRunter, 0}, {kRauf, 300}, {kRunter, 300}, {kOk, 300}, {Qt::Key_5, 300}, {kOk, 300}, {kOk, 300}},
         0},
        {"one OK 100 ms apart records the first and third",
         {{kRunter, 0}, {kRauf, 300}, {kRunter, 300}, {kOk, 300}, {kOk, 100}, {kOk, 100}},
         0},
        {"one OK 200 ms apart records all three",
         {{kRunter, 0}, {kRauf, 300}, {kRunter, 300}, {kOk, 300}, {kOk, 200}, {kOk, 200}},
         1},
        {"a longer run ending in the sequence",
         {{kOk, 0}, {kRunter, 300}, {kRauf, 300}, {kRunter, 300}, {kOk, 300}, {kOk, 300}, {kOk, 300}},
         1},
    };
    for (const Fall &fall : faelle) {
        // A new object per case, so no keys of the previous case are left in its run; the clock
        // simply goes on.
        ZaehlendePanik panik(&clock);
        QList<bool> ergebnisse;
        for (const Druck &druck : fall.drucke) {
            clock.advanceMs(druck.nachMs);
            ergebnisse.append(panik.annehmen(druck.key));
        }
        EXPECT_EQ(panik.wipes, fall.wipes) << fall.name;
        EXPECT_EQ(ergebnisse.count(true), fall.wipes) << fall.name << ": only the completing OK is handled";
        // The completing OK is reported as handled in the same call that starts the wipe.
        EXPECT_EQ(ergebnisse.last(), fall.wipes == 1) << fall.name;
    }

    AppSettings::instance().tvMode = false;
    ZaehlendePanik amPc(&clock);
    for (const Druck &druck : folge) {
        clock.advanceMs(druck.nachMs);
        amPc.annehmen(druck.key);
    }
    EXPECT_EQ(amPc.wipes, 0) << "a PC's keyboard never wipes";
}

TEST_F(PanikTest, RemoteCodesFromTheNativeSideCountAndTheirLinesAreRateLimited)
{
    Kanaele kanaele;
    test::LogNotes notes;
    ZaehlendePanik panik(&clock);
    panik.start();
    const MethodChannel kanal(QStringLiteral("qvn/tasten"));
    // Moves the clock first and then sends, so `nachMs` is the gap before the code. The call has
    // to succeed for ignored codes, arguments and methods as well.
    const auto taste = [&](const QVariant &code, qint64 nachMs = 300,
                           const QString &methode = QStringLiteral("taste")) {
        clock.advanceMs(nachMs);
        const MethodCallResult antwort = QCoro::waitFor(kanal.invoke(methode, code));
        EXPECT_TRUE(antwort.ok) << code.toString().toStdString();
    };

    // Channel down, page up, channel down, then select, enter and the game pad's A; the silent codes in between
    // (back, the arrows, volume) neither count nor reset.
    for (const int code : {167, 92, 19, 4, 167, 23, 25, 66, 96})
        taste(code);
    // From the first 167 to 96 there are eight gaps of 300 ms, 2400 ms, so the silent codes cost
    // time but leave the sequence whole.
    EXPECT_EQ(panik.wipes, 1);
    // The remaining OK codes, the media keys and page down as well; the first unknown code is noted.
    for (const int code : {93, 88, 87, 109, 160, 0x3e7, 66})
        taste(code, 1100);
    // Six gaps of 1100 ms put 66 at 6600 ms after 93, too late for the sequence to count.
    EXPECT_EQ(panik.wipes, 1) << "over 5 s";
    for (const int code : {87, 166, 93, 109, 160, 23})
        taste(code);
    EXPECT_EQ(panik.wipes, 2);

    // Other methods and arguments are ignored: the sequence misses its last OK.
    for (const int code : {167, 166, 167, 23, 66})
        taste(code);
    // After 167, 166, 167, 23 and 66 a single accepted 160 would complete the sequence. It comes
    // once as a string and once under another method name, so accepting either would raise the
    // count to 3.
    taste(QStringLiteral("160"));
    taste(160, 300, QStringLiteral("druck"));
    taste(QVariant());
    EXPECT_EQ(panik.wipes, 2);

    clock.advanceMs(1001);
    taste(0x1234, 0);
    // Exactly 1000 ms after the line for 0x1234, and still no line of its own: the gap has to be
    // longer than a second.
    taste(167, 1000);
    // Counted from the start of the test, 167 is noted at 300 ms, 92 at 600 ms is held back, and
    // 167 at 1500 ms is noted again. Later 87 is noted at 10700 ms and 93 at 11300 ms is not.
    EXPECT_EQ(notes.lines(), (QStringList{"TASTE nativ: 0xa7", "TASTE nativ: 0xa7", "TASTE nativ: 0x5d",
                                          "TASTE nativ: 0x58", "TASTE nativ: 0x57", "TASTE nativ unbekannt: 0x3e7",
                                          "TASTE nativ: 0x57", "TASTE nativ: 0xa7", "TASTE nativ unbekannt: 0x1234"}))
        << "at most one line a second, and none for the OK and silent codes";

    // Switched off after start(), so the mode has to be looked up when codes arrive and not just
    // once at the start.
    AppSettings::instance().tvMode = false;
    for (const int code : {167, 166, 167, 23, 66, 160})
        taste(code);
    EXPECT_EQ(panik.wipes, 2) << "a PC never wipes";
}

TEST_F(PanikTest, TheWipeRemovesTheLinesForgetsTheNewItemsAndEndsInTheFollowUpOnce)
{
    test::LogNotes notes;
    VergessenZaehler tracker;
    Seam<NewItemsTracker>::install(&tracker);
    AppSettings &settings = AppSettings::instance();
    ASSERT_TRUE(QCoro::waitFor(
        settings.saveAccess(QStringLiteral("http://anbieter.example"), QStringLiteral("pw"), QStringLiteral("kunde"))));
    Panik panik(&clock);
    int folgen = 0;
    // The follow-up is awaited as part of the wipe, so the call inside it meets a wipe that is
    // still running. That call has to return at once: if it waited for the first, neither would
    // finish, and if it wiped again, the follow-up would call itself without end.
    panik.setNachLoeschen([&]() -> QCoro::Task<> {
        ++folgen;
        // A second sequence while the wipe runs starts nothing.
        QCoro::Task<> zweite = panik.loeschen();
        co_await std::move(zweite);
    });
    QCoro::waitFor(panik.loeschen());
    // Uninstalled while the tracker still exists, because Seam would otherwise keep pointing at a
    // local object.
    Seam<NewItemsTracker>::install(nullptr);

    EXPECT_EQ(folgen, 1);
    EXPECT_EQ(tracker.vergessen, 1);
    EXPECT_TRUE(settings.xtreamHost.isEmpty());
    EXPECT_TRUE(settings.playlists.isEmpty());
    // A single line shows that the second call turned back before announcing a wipe.
    EXPECT_EQ(notes.lines().count(QStringLiteral("PANIK ausgeloest: alle Line-Daten werden geloescht")), 1);
}
