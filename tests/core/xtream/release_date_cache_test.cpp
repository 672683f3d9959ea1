/*
 * Puts release dates into a ReleaseDateCache and checks what comes back, which entries count as
 * present without a date, and what save() leaves in the JSON file. Tests either write that file
 * before init() or read it after save(). The last test takes the longer path: a film reply from a
 * loopback player API passes through XtreamClient and the installed sink into the cache.
 */
#include "core/utils/safe_file.h"
#include "core/xtream/adress_wahl.h"
#include "core/xtream/release_date_cache.h"
#include "core/xtream/xtream_client.h"
#include "support/fake_player_api.h"
#include "support/temp_app_root.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using namespace tolvek;

namespace {

nlohmann::json fileJson(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    // With exceptions off, broken text gives a discarded value, so the comparison in the test
    // fails instead of the parse throwing.
    return nlohmann::json::parse(file.readAll().toStdString(), nullptr, false);
}

class ReleaseDateCacheTest : public ::testing::Test
{
protected:
    test::TempAppRoot root;
    // Declared after root because members are built in this order and the path needs the temporary
    // root.
    QString file = root.supportFile(QStringLiteral("release_dates.json"));
};

TEST_F(ReleaseDateCacheTest, DatesAreStoredAsDaysAndANoneIsDoneWithoutADate)
{
    ReleaseDateCache cache;
    QCoro::waitFor(cache.init());
    cache.put(5, QDate(2021, 3, 7));
    cache.put(6, std::nullopt);
    cache.put(7, QDate());
    EXPECT_EQ(cache.dateFor(5), QDate(2021, 3, 7));
    for (qint64 none : {6, 7}) {
        EXPECT_TRUE(cache.has(none)) << none;
        EXPECT_FALSE(cache.dateFor(none).has_value()) << none;
    }
    EXPECT_FALSE(cache.has(8));
    QCoro::waitFor(cache.save());
    EXPECT_EQ(fileJson(file), nlohmann::json::parse(R"({"5":"2021-03-07","6":"","7":""})"));
}

TEST_F(ReleaseDateCacheTest, AStoredTextThatIsNoDateAnswersNone)
{
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // Entry 3 is shaped like a date, but February 2021 has 28 days; entry 4 is a number and must
    // not be loaded at all.
    out.write(R"({"1":"2020-02-29","2":"irgendwann","3":"2021-02-30","4":7})");
    out.close();
    ReleaseDateCache cache;
    QCoro::waitFor(cache.init());
    EXPECT_EQ(cache.dateFor(1), QDate(2020, 2, 29));
    for (qint64 none : {2, 3}) {
        EXPECT_TRUE(cache.has(none)) << none;
        EXPECT_FALSE(cache.dateFor(none).has_value()) << none;
    }
    EXPECT_FALSE(cache.has(4));
}

TEST_F(ReleaseDateCacheTest, FilmDetailsFromTheProviderFillTheInstalledCacheWithoutSaving)
{
    test::FakePlayerApi api;
    ASSERT_TRUE(api.start());
    AdressWahl::instance().uebernehmen({api.baseUrl()}, {});
    api.answer(QStringLiteral("get_vod_info"), QByteArray(R"({"info":{"releasedate":"2019-05-01"},"movie_data":{}})"));
    auto cache = std::make_shared<ReleaseDateCache>();
    QCoro::waitFor(cache->init());
    ReleaseDateSink::install(cache);

    XtreamConfig config;
    config.baseUrl = api.baseUrl();
    config.username = QStringLiteral("nutzer");
    config.password = QStringLiteral("geheim");
    config.alleAdressen = {api.baseUrl()};
    const VodItem film({.streamId = 21, .title = QStringLiteral("Der Film")});
    const auto details = QCoro::waitFor(XtreamClient(config).getVodDetails(film));
    // Sink and address list are process-wide, so both are reset before the first ASSERT that could
    // leave the test early.
    ReleaseDateSink::install(nullptr);
    AdressWahl::instance().uebernehmen({}, {});

    ASSERT_TRUE(details.ok());
    EXPECT_EQ(cache->dateFor(21), QDate(2019, 5, 1));
    // Without this wait a missing file could just mean a write still in the queue.
    QCoro::waitFor(queuedFileWorkDone());
    EXPECT_FALSE(QFile::exists(file)) << "the details only fill the memory";
}

} // namespace
