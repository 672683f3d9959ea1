/*
 * Exercises booking and giving back download units against a daily limit whose counters live in a
 * JSON file. A test sets the limit in the active playlist entry, may seed the file through
 * store(), then runs buchen() and zurueckgeben() to completion with QCoro::waitFor and compares
 * the granted numbers with what stored() reads back. The settings are one shared instance, so the
 * fixture saves the fields it changes and puts them back afterwards. The day comes from a fake
 * clock that the tested object and today() both read, which lets a test cross midnight at will.
 */
#include "core/config/app_settings.h"
#include "core/config/zugang_kennung.h"
#include "core/recording/download_kontingent.h"
#include "support/fake_clock.h"
#include "support/temp_app_root.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace tolvek;
using namespace Qt::StringLiterals;

namespace {

class DownloadKontingentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AppSettings &s = AppSettings::instance();
        // The values are matched to the members of m_saved by position, so both must keep the same
        // order.
        m_saved = {s.playlists, s.activePlaylistId, s.xtreamHost};
        PlaylistEintrag line;
        line.insert(QStringLiteral("id"), SealedValue(QStringLiteral("a")));
        s.playlists = {line};
        s.activePlaylistId = QStringLiteral("a");
        s.xtreamHost = QStringLiteral("http://127.0.0.1:8001");
    }
    void TearDown() override
    {
        AppSettings &s = AppSettings::instance();
        s.playlists = m_saved.playlists;
        s.activePlaylistId = m_saved.active;
        s.xtreamHost = m_saved.host;
    }

    static void setLimit(const QString &dlmax)
    {
        // first() needs a non-empty list, which SetUp ensures with its single entry.
        AppSettings::instance().playlists.first().insert(QStringLiteral("dlmax"), SealedValue(dlmax));
    }
    QString today() const { return clock.now().date().toString(QStringLiteral("yyyy-MM-dd")); }
    QString file() const { return root.supportFile(DownloadKontingent::kFileName); }
    void store(const QString &tag, const QJsonObject &zaehler) const
    {
        QFile f(file());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(QJsonObject{{"tag", tag}, {"zaehler", zaehler}}).toJson());
    }
    QJsonObject stored() const
    {
        QFile f(file());
        return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
    }

    test::TempAppRoot root;
    test::FakeClock clock;

private:
    struct
    {
        QList<PlaylistEintrag> playlists;
        QString active;
        QString host;
    } m_saved;
};

TEST_F(DownloadKontingentTest, GrantsOnlyTheRestOfTheDailyLimitAndCountsItInTheFile)
{
    setLimit(QStringLiteral("10"));
    // With 8 of 10 units used, a booking of 5 is cut to 2 and the next gets 0, leaving the counter
    // at 10.
    store(today(), {{zugangKennung(), 8}});
    DownloadKontingent kontingent(&clock);

    EXPECT_EQ(QCoro::waitFor(kontingent.buchen(5)), 2);
    EXPECT_EQ(QCoro::waitFor(kontingent.buchen(1)), 0);
    EXPECT_EQ(stored()[u"zaehler"_s].toObject()[zugangKennung()].toInt(), 10);
    EXPECT_EQ(stored()[u"tag"_s].toString(), today());

    QCoro::waitFor(kontingent.zurueckgeben());
    EXPECT_EQ(QCoro::waitFor(kontingent.buchen(3)), 1) << "a unit given back can be booked again";
}

TEST_F(DownloadKontingentTest, WithoutALimitGrantsEverythingAndWritesNothing)
{
    setLimit(QStringLiteral("0"));
    DownloadKontingent kontingent(&clock);
    EXPECT_EQ(QCoro::waitFor(kontingent.buchen(50)), 50);
    QCoro::waitFor(kontingent.zurueckgeben());
    EXPECT_FALSE(QFile::exists(file()));
    EXPECT_EQ(QCoro::waitFor(kontingent.buchen(0)), 0);
}

TEST_F(DownloadKontingentTest, TheFirstBookingOfANewDayStartsFromZero)
{
    setLimit(QStringLiteral("3"));
    // The old day's counter is already at the limit; if its date were ignored, the booking of 2
    // would get 0.
    store(QStringLiteral("2001-01-01"), {{zugangKennung(), 3}});
    DownloadKontingent kontingent(&clock);
    EXPECT_EQ(QCoro::waitFor(kontingent.buchen(2)), 2);

    // If the 2 units just booked still counted, only 1 of 3 would be left.
    clock.advanceMs(24ll * 3600 * 1000);
    EXPECT_EQ(QCoro::waitFor(kontingent.buchen(5)), 3) << "the next day the whole limit is free again";
    EXPECT_EQ(stored()[u"tag"_s].toString(), today());
}

TEST_F(DownloadKontingentTest, EachAccessHasItsOwnCounterAndGivingBackStopsAtZero)
{
    setLimit(QStringLiteral("2"));
    DownloadKontingent kontingent(&clock);
    // Nothing is booked yet; a counter of -1 would let the next booking take 3 units under a limit
    // of 2.
    QCoro::waitFor(kontingent.zurueckgeben());
    EXPECT_EQ(QCoro::waitFor(kontingent.buchen(5)), 2) << "giving back at 0 left 0, not -1";
    const QString erste = zugangKennung();

    // Another host gives another key, so the first key has to be taken before this change.
    AppSettings::instance().xtreamHost = QStringLiteral("http://127.0.0.1:8002");
    EXPECT_EQ(QCoro::waitFor(kontingent.buchen(1)), 1);
    const QJsonObject zaehler = stored()[u"zaehler"_s].toObject();
    EXPECT_EQ(zaehler[erste].toInt(), 2);
    EXPECT_EQ(zaehler[zugangKennung()].toInt(), 1);
}

TEST_F(DownloadKontingentTest, TwoBookingsAtOnceCannotBothTakeTheLastUnitAndADamagedFileCountsAsNone)
{
    setLimit(QStringLiteral("1"));
    {
        // The block closes the file, which flushes it, before a booking reads it.
        QFile f(file());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{\"tag\": ");
    }
    DownloadKontingent kontingent(&clock);
    // Both bookings are started before either is waited for, and only their sum is checked, so it
    // does not matter which one gets the unit.
    QCoro::Task<int> erste = kontingent.buchen(1);
    QCoro::Task<int> zweite = kontingent.buchen(1);
    EXPECT_EQ(QCoro::waitFor(std::move(erste)) + QCoro::waitFor(std::move(zweite)), 1);
}

} // namespace
