/*
 * Exercises account expiry, an access probe, an item count that follows measured speed, and two
 * caches for films and series. The cache tests hand in a fetch that records each request and holds
 * its reply until the test answers it by index, so the test itself decides how overlapping
 * requests interleave. The probe talks to a local HTTP server instead. AppSettings::instance() is
 * one object for the whole process, so a test that needs a new revision adds one to the current
 * value and assumes no starting number.
 */
#include "core/config/app_settings.h"
#include "core/diagnostics/crash_log.h"
#include "core/xtream/account_status.h"
#include "core/xtream/kategorie_bestand.h"
#include "core/xtream/vod_library.h"
#include "core/xtream/vorlade_menge.h"
#include "core/xtream/zugang_probe.h"
#include "support/fake_clock.h"
#include "support/gated_calls.h"
#include "support/http_test_server.h"
#include "support/temp_app_root.h"

#include <QFile>
#include <gtest/gtest.h>

#include <memory>

using namespace tolvek;
using test::HttpTestServer;

namespace {

constexpr qint64 kHourMs = 3600 * 1000;

TEST(AccountStatus, DaysLeftTruncateTowardZeroAndSevenCountsAsSoon)
{
    test::FakeClock clock;
    AccountStatus status(&clock);
    EXPECT_EQ(status.daysLeft(), std::nullopt);
    EXPECT_FALSE(status.isExpiringSoon());

    struct Case
    {
        std::optional<qint64> expiresInMs;
        std::optional<int> days;
        bool soon;
    };
    // 191 hours are 7.96 days and give 7, still soon; 193 hours give 8, no longer soon. Minus 12
    // hours is minus half a day and gives 0, where rounding down would give -1, and minus 36 hours
    // gives -1. An account already past its end counts as soon too.
    const Case cases[] = {
        {(7 * 24 + 23) * kHourMs, 7, true}, {(8 * 24 + 1) * kHourMs, 8, false},  {-12 * kHourMs, 0, true},
        {-36 * kHourMs, -1, true},          {std::nullopt, std::nullopt, false},
    };
    for (const Case &c : cases) {
        XtreamAccount account;
        if (c.expiresInMs)
            account.expiresAt = QDateTime::fromMSecsSinceEpoch(clock.nowMs() + *c.expiresInMs);
        // One status object serves all rows, so each set() must replace the previous account
        // fully: the last row has no expiry and must not keep the one before it.
        status.account.set(account);
        EXPECT_EQ(status.daysLeft(), c.days) << c.expiresInMs.value_or(0);
        EXPECT_EQ(status.isExpiringSoon(), c.soon) << c.expiresInMs.value_or(0);
    }
}

TEST(ZugangProbe, MapsEveryAnswerToOneOutcome)
{
    HttpTestServer server;
    ASSERT_TRUE(server.start());
    struct Case
    {
        int status;
        QByteArray body;
        ZugangBefund befund;
    };
    // The body outweighs the status: a 500 with auth 1 is good. auth may be a number or a text,
    // and an array in place of the user_info object is a refusal. A reply that is no JSON object
    // (a web page, an array, nothing at all) counts as not reachable even with status 200.
    const Case cases[] = {
        {200, R"({"user_info":{"auth":1},"server_info":{}})", ZugangBefund::gut},
        {200, R"({"user_info":{"auth":"1"}})", ZugangBefund::gut},
        // A welcome text that is not UTF-8 is read leniently: the access is good all the same.
        {200, "{\"user_info\":{\"auth\":1,\"message\":\"Willkommen, M\xFCller \\udc00\"}}", ZugangBefund::gut},
        {401, R"({"user_info":{"auth":0}})", ZugangBefund::abgelehnt},
        {200, R"({"user_info":{"auth":"0"}})", ZugangBefund::abgelehnt},
        {200, R"({"user_info":[]})", ZugangBefund::abgelehnt},
        {200, "<html><body>Willkommen</body></html>", ZugangBefund::nichtErreichbar},
        {200, "[1,2]", ZugangBefund::nichtErreichbar},
        {200, "", ZugangBefund::nichtErreichbar},
        {500, R"({"user_info":{"auth":1}})", ZugangBefund::gut},
        // A welcome that the server pads past 1 MiB is no answer to rely on.
        {200, R"({"user_info":{"auth":1},"pad":")" + QByteArray(1024 * 1024, 'x') + R"("})",
         ZugangBefund::nichtErreichbar},
    };
    for (const Case &c : cases) {
        server.on("/player_api.php", HttpTestServer::Reply{c.status, c.body, {}});
        // The address as users type it: no scheme, a trailing slash.
        const QString address = server.baseUrl().mid(7) + QStringLiteral("/");
        EXPECT_EQ(QCoro::waitFor(ZugangProbe::pruefe(address, QStringLiteral("p+&w ü"), QStringLiteral("nutzer"))),
                  c.befund)
            << c.body.left(80).constData();
    }
    // This is the request of the last table row. The password holds characters with a meaning in a
    // query: a bare & would end the value after "p+", so the comparison only holds if it was sent
    // encoded.
    const HttpTestServer::Request &last = server.requests().last();
    const QUrlQuery query(last.url());
    EXPECT_EQ(query.queryItemValue(QStringLiteral("password"), QUrl::FullyDecoded), QStringLiteral("p+&w ü"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("username")), QStringLiteral("nutzer"));
    EXPECT_TRUE(last.headers.value("user-agent").startsWith("Tolvek/"));

    // Nothing listens on this port, so the address is readable and only the connection fails. The
    // two checks after it have a foreign scheme and a missing host.
    const QString closed = QStringLiteral("http://127.0.0.1:%1").arg(HttpTestServer::closedPort());
    EXPECT_EQ(QCoro::waitFor(ZugangProbe::pruefe(closed, QStringLiteral("p"), QStringLiteral("u"))),
              ZugangBefund::nichtErreichbar);
    EXPECT_EQ(
        QCoro::waitFor(ZugangProbe::pruefe(QStringLiteral("ftp://host"), QStringLiteral("p"), QStringLiteral("u"))),
        ZugangBefund::adresseUnlesbar);
    EXPECT_EQ(QCoro::waitFor(ZugangProbe::pruefe(QStringLiteral("http://"), QStringLiteral("p"), QStringLiteral("u"))),
              ZugangBefund::adresseUnlesbar);
}

TEST(VorladeMenge, FollowsTheFrameRateWithinItsRangeAndLogsBigSteps)
{
    test::TempAppRoot root;
    QCoro::waitFor(CrashLog::init());
    VorladeMenge menge;
    struct Step
    {
        int items;
        qint64 micros;
        int count;
        int changes;
    };
    // Each row builds on the count the one before it left, starting from 14, so their order
    // matters. The rate per half second is averaged with the current count in whole numbers and
    // held between 14 and 28: 5 items in a second give 3, and (28 + 3) / 2 is 15. No items or no
    // time leaves everything as it was.
    const Step steps[] = {
        {20, 100'000, 28, 1},                                         // 100 per half second: held at the upper end
        {5, 1'000'000, 15, 2},                                        // 2.5 rounds to 3
        {0, 1'000'000, 15, 2}, {7, 0, 15, 2}, {15, 1'000'000, 14, 3}, // (15 + 8) / 2 = 11, held at the lower end
        {14, 500'000, 14, 3},                                         // unchanged: no change counted
    };
    for (const Step &s : steps) {
        menge.melde(s.items, s.micros);
        EXPECT_EQ(menge.count(), s.count) << s.items << " in " << s.micros;
        EXPECT_EQ(menge.aenderungen.value(), s.changes) << s.items << " in " << s.micros;
    }
    CrashLog::spuelen();
    QFile log(CrashLog::path());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("VORLADEN 14 \u2192 28 (20 in 100ms)"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("VORLADEN 28 \u2192 15 (5 in 1000ms)")));
}

template <typename T> using GatedFetch = test::GatedCalls<QString, ProviderResult<QList<T>>>;

VodItem film(const QString &name)
{
    VodItem::Fields fields;
    fields.title = name;
    return VodItem(fields);
}

// No error is set, so films({}) stands for a category that was fetched and is empty, which is not
// the same as failure().
ProviderResult<QList<VodItem>> films(std::initializer_list<const char *> names)
{
    ProviderResult<QList<VodItem>> result;
    for (const char *name : names)
        result.value << film(QString::fromUtf8(name));
    return result;
}

ProviderResult<QList<VodItem>> failure()
{
    return ProviderResult<QList<VodItem>>::failed(ProviderError{QStringLiteral("kaputt")});
}

QStringList titles(const ProviderResult<QList<VodItem>> &result)
{
    QStringList out;
    for (const VodItem &item : result.value)
        out << item.title();
    return out;
}

TEST(KategorieBestand, SharesAPendingCategoryAndReplacesItWithTheNextOne)
{
    GatedFetch<VodItem> fetch;
    KategorieBestand bestand(fetch.fn());

    // The call runs up to the fetch before anyone waits for it, which is why the request can be
    // checked at once. The second call finds it pending and joins it.
    auto a1 = bestand.filme(QStringLiteral("A"));
    auto a2 = bestand.filme(QStringLiteral("A"));
    EXPECT_EQ(fetch.asked, QStringList{QStringLiteral("A")});
    // The answer has to come before waitFor(): nothing else would release the gate, and the wait
    // would not end.
    fetch.answer(0, films({"Alpha"}));
    EXPECT_EQ(titles(QCoro::waitFor(std::move(a1))), QStringList{QStringLiteral("Alpha")});
    EXPECT_EQ(titles(QCoro::waitFor(std::move(a2))), QStringList{QStringLiteral("Alpha")});
    // Held: no new request.
    EXPECT_EQ(titles(QCoro::waitFor(bestand.filme(QStringLiteral("A")))), QStringList{QStringLiteral("Alpha")});

    // Only one category is held at a time. Asking for B gives up A, so the next call for A is a
    // third request although its list had already arrived.
    auto b = bestand.filme(QStringLiteral("B"));
    auto aAgain = bestand.filme(QStringLiteral("A"));
    EXPECT_EQ(fetch.asked, (QStringList{"A", "B", "A"}));
    // B finishes after A was opened again: it must not become A's list.
    fetch.answer(1, films({"Beta"}));
    EXPECT_EQ(titles(QCoro::waitFor(std::move(b))), QStringList{QStringLiteral("Beta")});
    fetch.answer(2, films({"Alpha 2"}));
    EXPECT_EQ(titles(QCoro::waitFor(std::move(aAgain))), QStringList{QStringLiteral("Alpha 2")});
    EXPECT_EQ(titles(QCoro::waitFor(bestand.filme(QStringLiteral("A")))), QStringList{QStringLiteral("Alpha 2")});
    EXPECT_EQ(fetch.asked.size(), 3);
}

TEST(KategorieBestand, PassesAFailureToEveryWaiterAndRetriesAfterIt)
{
    GatedFetch<VodItem> filme;
    GatedFetch<SeriesItem> serien;
    KategorieBestand bestand(filme.fn(), serien.fn());

    auto first = bestand.filme(QStringLiteral("A"));
    auto second = bestand.filme(QStringLiteral("A"));
    filme.answer(0, failure());
    EXPECT_FALSE(QCoro::waitFor(std::move(first)).ok());
    EXPECT_FALSE(QCoro::waitFor(std::move(second)).ok());

    // The failure was not stored, so this call asks again and its answer has index 1.
    auto retry = bestand.filme(QStringLiteral("A"));
    filme.answer(1, films({"Alpha"}));
    EXPECT_TRUE(QCoro::waitFor(std::move(retry)).ok());
    EXPECT_EQ(filme.asked.size(), 2);

    // The series kind is held apart from the films.
    auto serie = bestand.serien(QStringLiteral("A"));
    ProviderResult<QList<SeriesItem>> one;
    one.value << SeriesItem{};
    serien.answer(0, one);
    EXPECT_EQ(QCoro::waitFor(std::move(serie)).value.size(), 1);
    EXPECT_EQ(QCoro::waitFor(bestand.filme(QStringLiteral("A"))).value.size(), 1);
    EXPECT_EQ(filme.asked.size(), 2);

    // New access data: both kinds are fetched again.
    AppSettings::instance().revision.set(AppSettings::instance().revision.value() + 1);
    // The raised revision makes the held list stale, so this call fetches again though A was there
    // a moment ago.
    auto afterSave = bestand.filme(QStringLiteral("A"));
    EXPECT_EQ(filme.asked.size(), 3);
    filme.answer(2, films({}));
    EXPECT_TRUE(QCoro::waitFor(std::move(afterSave)).value.isEmpty());
}

TEST(VodLibrary, SharesOneRequestKeepsItsListAndFetchesAgainAfterARevisionOrRefresh)
{
    GatedFetch<VodItem> fetch;
    VodLibrary library([&fetch] { return fetch.fn()(QString()); });

    auto a = library.get();
    auto b = library.get();
    EXPECT_EQ(fetch.asked.size(), 1);
    fetch.answer(0, failure());
    EXPECT_FALSE(QCoro::waitFor(std::move(a)).ok());
    EXPECT_FALSE(QCoro::waitFor(std::move(b)).ok());

    auto retry = library.get();
    EXPECT_EQ(fetch.asked.size(), 2);
    fetch.answer(1, films({"Eins", "Zwei"}));
    EXPECT_EQ(QCoro::waitFor(std::move(retry)).value.size(), 2);
    EXPECT_EQ(QCoro::waitFor(library.get()).value.size(), 2);
    EXPECT_EQ(fetch.asked.size(), 2);

    AppSettings::instance().revision.set(AppSettings::instance().revision.value() + 1);
    auto afterSave = library.get();
    EXPECT_EQ(fetch.asked.size(), 3);
    // Request 2 is still pending here. Without the refresh the next get() would join it; after it,
    // request 3 is started, and the caller already waiting for request 2 still receives that
    // answer.
    library.refresh();
    auto afterRefresh = library.get();
    EXPECT_EQ(fetch.asked.size(), 4);
    // The forgotten request's late answer is not kept.
    fetch.answer(2, films({"Alt"}));
    fetch.answer(3, films({"Neu"}));
    EXPECT_EQ(titles(QCoro::waitFor(std::move(afterSave))), QStringList{QStringLiteral("Alt")});
    EXPECT_EQ(titles(QCoro::waitFor(std::move(afterRefresh))), QStringList{QStringLiteral("Neu")});
    EXPECT_EQ(titles(QCoro::waitFor(library.get())), QStringList{QStringLiteral("Neu")});
}

} // namespace
