/*
 * Drives the sport guide by keys and through its state object, and compares texts, focus and
 * requests with what a small fixed calendar must yield. The calendar files come from a loopback
 * server that reads them out of a map, the programme guides from a repository that answers at once
 * or holds its answers until the test releases them, and the time from a clock that moves only
 * when told to. The fixtures own these services, so a guide has to be at rest and deleted before
 * they go. A second fixture puts the guide on a route stack and follows a chosen match into the
 * player, the channel questions and the recordings.
 */
#include "core/diagnostics/crash_log.h"
#include "core/epg/epg_repository.h"
#include "core/epg/epg_vorrat.h"
#include "core/profiles/profile_manager.h"
#include "core/sport/sport_kalender.h"
#include "core/xtream/adress_wahl.h"
#include "features/live/live_player_screen.h"
#include "features/live/sport_guide_lader.h"
#include "features/live/sport_guide_screen.h"
#include "features/live/sport_leisten_eintrag.h"
#include "features/live/sport_partien_liste.h"
#include "features/shared/auswahl_chip.h"
#include "features/shared/load_error.h"
#include "features/shared/tv_focus_registry.h"
#include "features/shared/tv_focus_scope.h"
#include "l10n/app_localizations.h"
#include "root/messenger.h"
#include "root/navigator.h"
#include "support/arabic_interface.h"
#include "support/fake_player_api.h"
#include "support/fake_player_controller.h"
#include "support/fake_recordings.h"
#include "support/gated_calls.h"
#include "support/maker_server_loopback.h"
#include "support/screen_harness.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace tolvek;
using test::HttpTestServer;
using test::ScreenHarness;
using Json = nlohmann::ordered_json;

namespace {

// Spans in seconds, the unit of the calendar's start values; being 64-bit, they keep products such
// as 9 * kStundeS * 1000 in qint64.
constexpr qint64 kStundeS = 3600;
constexpr qint64 kTagS = 24 * kStundeS;

// Thursday, 12 June 2025, noon local time: the all-day match on the Saturday reads "Sat 14 Jun".
QDateTime jetzt()
{
    // Built without a time zone, so it is local noon on whichever machine runs the test; expected
    // texts such as "Today 20:45" rest on that.
    return QDateTime(QDate(2025, 6, 12), QTime(12, 0));
}

// Turns an offset from noon into the epoch second that a calendar file carries: um(-kStundeS) is
// 11:00 that day, um(8 * kStundeS + 45 * 60) is 20:45.
qint64 um(qint64 relativS)
{
    return jetzt().toSecsSinceEpoch() + relativS;
}

LiveChannel sportKanal(qint64 id, const QString &name)
{
    return LiveChannel(LiveChannel::Fields{id, name});
}

// Builds one calendar entry. Football on a `sky` channel is the default; the keys in `mehr` are
// laid over it, so a test can replace the sport or the channels, or add `ganztags`, without a
// further parameter.
Json ereignis(const char *heim, const char *gast, qint64 startS, const char *land, const char *liga,
              Json mehr = Json::object())
{
    Json e{{"sport", "fussball"}, {"heim", heim},
           {"gast", gast},        {"titel", std::string(heim) + " - " + gast},
           {"start", um(startS)}, {"sender", Json::array({"sky"})},
           {"land", land},        {"liga", liga}};
    // update() overwrites the keys that are present and adds the others, so it has to come after
    // the defaults.
    e.update(mehr);
    return e;
}

using EpgAntwort = ProviderResult<QList<EpgEntry>>;

// Answers a programme request without suspending. The list is taken by value because a coroutine
// keeps its parameters in its own frame, whereas a reference could outlive the caller's list.
QCoro::Task<EpgAntwort> sofort(QList<EpgEntry> entries)
{
    co_return EpgAntwort{std::move(entries)};
}

// Programme times are epoch milliseconds, unlike the seconds of the calendar files; the length
// comes in seconds and is turned into an end time.
EpgEntry sendung(const QString &titel, const QDateTime &start, qint64 dauerS)
{
    return EpgEntry{titel, start.toMSecsSinceEpoch(), start.addSecs(dauerS).toMSecsSinceEpoch(), std::nullopt};
}

// The sport files on the loopback maker's server, the programme guides answered by the test, the time standing
// still at `jetzt` on the harness's clock.
class SportGuideTest : public ::testing::Test
{
protected:
    explicit SportGuideTest(bool tv = false)
        : m_h(tv ? std::make_unique<ScreenHarness>(ScreenHarness::kTv) : std::make_unique<ScreenHarness>())
    {}

    // Lays down the data the tests start from. They change it through datei(), `guides` and
    // `channels` before they show a guide, or in between to see what the next fetch brings.
    void SetUp() override
    {
        setLocalizationScope(h.window(), QStringLiteral("en"));
        // The clock counts microseconds, hence the factor 1000 on the milliseconds.
        clock().setMicros(jetzt().toMSecsSinceEpoch() * 1000);
        QCoro::waitFor(CrashLog::init());
        ASSERT_TRUE(maker.start());
        // Strips the leading /sport/ and looks the rest up in `dateien` at the time of the
        // request: a file changed in the middle of a test is served at the next fetch, and a name
        // that is not in the map gives a 404, which is how a test makes a calendar unreachable.
        maker.server.fallback([this](const HttpTestServer::Request &request) {
            const QByteArray datei = request.url().path().toUtf8().mid(int(qstrlen("/sport/")));
            return HttpTestServer::Reply{dateien.contains(datei) ? 200 : 404, dateien.value(datei), {}, 0, false};
        });
        // Built after start(), as it takes the address of the running server.
        kalender = std::make_unique<SportKalender>(SportKalender::neuerClient(maker.front.baseUrl()), clock());
        // The catalogue behind the bar and its counts, separate from the matches themselves:
        // football adds up to 7 + 3 = 10 and handball to 2, while the match files below hold four
        // and none. The empty `ligen` is spelled Json::object() because bare braces would become
        // null.
        datei("filter.json", Json{{"sportarten",
                                   {{"fussball",
                                     {{"laender",
                                       {{"de", {{"ligen", {{"Bundesliga", {{"anzahl", 7}}}}}}},
                                        {"int", {{"anzahl", 3}, {"ligen", Json::object()}}}}}}},
                                    {"handball", {{"laender", {{"de", {{"ligen", {{"HBL", {{"anzahl", 2}}}}}}}}}}}}}});
        // Four starts around Thursday noon: 11:00 and still running, 20:45, Saturday 00:00 (48 -
        // 12 = 36 hours on, all day) and Monday 18:00. By country that is de 3 and int 1, by
        // league Bundesliga 2, Pokal 1 and Nations League 1; the filter tests count on these
        // numbers.
        datei("fussball.json",
              Json{{"ereignisse",
                    Json::array(
                        {ereignis("FC Bayern München", "Borussia Dortmund", -kStundeS, "de", "Bundesliga"),
                         ereignis("Hamburger SV", "FC St. Pauli", 8 * kStundeS + 45 * 60, "de", "Bundesliga"),
                         ereignis("Sommer", "Turnier", 2 * kTagS - 12 * kStundeS, "de", "Pokal", {{"ganztags", true}}),
                         ereignis("Spanien", "Deutschland", 4 * kTagS + 6 * kStundeS, "int", "Nations League")})}});
        datei("handball.json", Json{{"ereignisse", Json::array()}});
        datei("dazn.json", Json{{"sendungen", Json::array()}});
        // The score calls the club "Bayern München" where the calendar has "FC Bayern München", so
        // it reaches the first match only if the names are compared loosely.
        datei("live.json", Json{{"spiele", Json::array({{{"heim", "Bayern München"},
                                                         {"gast", "Dortmund"},
                                                         {"sport", "fussball"},
                                                         {"tore", {2, 1}},
                                                         {"stand", "2H"}}})}});
        // Channel 1 carries the running match from 11:00 to 13:00, which makes it that match's one
        // hit.
        guides.insert(1, {sendung(QStringLiteral("Bayern München - Borussia Dortmund"), jetzt().addSecs(-kStundeS),
                                  2 * kStundeS)});
    }
    // `gezeigt` holds QPointers, so a guide that a test has already deleted arrives as null, for
    // which schliessen() neither waits nor deletes.
    void TearDown() override
    {
        // The screens go before the services they use.
        for (const QPointer<QWidget> &w : std::as_const(gezeigt))
            schliessen(w.data());
        // Requests can still be open after their guide has gone. They are answered and the event
        // loop is turned, so that their coroutines end while the repositories still live.
        gated.answerOpen(EpgAntwort{});
        for (int i = 0; i < 50; ++i)
            QCoreApplication::processEvents();
    }

    // This is the scheduler's own clock, and dienste() hands out the same one, so timers and the
    // guide's idea of now move together.
    test::FakeClock &clock() { return h.scheduler().clock; }

    // Serves `inhalt` under this name from the next request on, in place of what was there.
    void datei(const QByteArray &name, const Json &inhalt)
    {
        dateien.insert(name, QByteArray::fromStdString(inhalt.dump()));
    }

    // The result points to members of the fixture, so whatever is built from it must be gone
    // before the fixture is. Without an argument the programme guides come at once from `guides`;
    // pass `gatedEpg` to hold them back and look at the states in between.
    SportGuideDienste dienste(EpgRepository *epg = nullptr)
    {
        return {kalender.get(), epg ? epg : &sofortEpg, &clock(), &h.scheduler(), std::nullopt, {}};
    }

    // Waits for the loopback replies until `fertig` holds, then runs the frames.
    void warte(const std::function<bool()> &fertig)
    {
        // Ten seconds of real time, since the loopback replies are not bound to the fake clock.
        // The ASSERT leaves just this helper: after a timeout the calling test goes on with its
        // next line.
        ASSERT_TRUE(QTest::qWaitFor(fertig, 10'000));
        h.waitForFrames();
    }

    // With `fromHome` the guide is part of the home shell and takes no focus by itself; without
    // it, it is a page of its own whose first match gets the focus after the load. `gezeigt` keeps
    // it for TearDown().
    SportGuideScreen *zeige(bool fromHome, EpgRepository *epg = nullptr)
    {
        auto *screen = new SportGuideScreen(channels, fromHome, h.window(), dienste(epg));
        gezeigt.append(screen);
        h.show(screen);
        return screen;
    }

    // Deletes a guide (or its loader) once its loads, countings and score refreshes are over, so that none runs on
    // into the services of a finished test.
    void schliessen(QWidget *w)
    {
        // A loader is judged by the guide inside it. If it has none yet, there is nothing to wait
        // for and it is deleted at once.
        SportGuideScreen *screen = qobject_cast<SportGuideScreen *>(w);
        if (auto *lader = qobject_cast<SportGuideLader *>(w))
            screen = lader->screen();
        if (screen) {
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    // Answered anew on each poll, because the answers to one batch let the next
                    // batch be asked.
                    gated.answerOpen(EpgAntwort{});
                    return screen->state().ruht();
                },
                10'000));
        }
        delete w;
    }

    // Walks the chips of the focused row, then of the row above, by arrow keys until the focus is on `name`.
    bool geheZu(const QString &name)
    {
        // At most 6 steps left, 6 right, one up, then 6 and 6 again. The pressing stops as soon as
        // the focus has arrived, so a chip that is already focused costs no key.
        for (const int key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Left, Qt::Key_Right})
            for (int i = 0; i < (key == Qt::Key_Up ? 1 : 6) && h.focusLabel() != name; ++i)
                h.press(key);
        return h.focusLabel() == name;
    }

    // True once the matches have a value, which a failed or an empty load gives them too. A change
    // of sport takes the value away until the new load ends.
    static bool geladen(const SportGuideScreen *s) { return s->state().partien().has_value(); }

    // The titles that are left after the profile's selection and the filters, in the order of the
    // list.
    static QStringList zeilen(const SportGuideScreen *s)
    {
        QStringList out;
        for (const SportPartie &p : s->state().sichtbar())
            out.append(p.titel);
        return out;
    }

    // Empty when the focus is elsewhere, and also when the guide itself has it: isAncestorOf()
    // does not count a widget as its own ancestor.
    static QString focusIn(const SportGuideScreen *s)
    {
        QWidget *f = QApplication::focusWidget();
        return f && s->isAncestorOf(f) ? f->objectName() : QString();
    }

    // The order of declaration matters from here on: members are built from top to bottom and
    // destroyed in reverse, so the harness with its scheduler and clock comes first and outlives
    // the calendar, the store and the repositories that point to them.
    std::unique_ptr<ScreenHarness> m_h;
    ScreenHarness &h = *m_h;
    QList<QPointer<QWidget>> gezeigt;
    test::MakerServerLoopback maker;
    QHash<QByteArray, QByteArray> dateien;
    std::unique_ptr<SportKalender> kalender;
    Observable<int> revision{0};
    EpgVorrat vorrat{&clock(), &h.scheduler()};
    QHash<qint64, QList<EpgEntry>> guides;
    // Looks into `guides` at the time of each request; a channel without an entry gets an empty
    // programme.
    EpgRepository sofortEpg{vorrat, revision, &clock(), [this](qint64 id) { return sofort(guides.value(id)); }};
    test::GatedCalls<qint64, EpgAntwort> gated;
    // Shares the store and the revision with `sofortEpg`, but its requests wait in `gated.asked`
    // until the test answers them by index.
    EpgRepository gatedEpg{vorrat, revision, &clock(), gated.fn()};
    // Channels 1 to 5 are the ones searched for the `sky` of the football matches, 6 is the one
    // for `arte`. Five is one more than a batch of four, so a football search has a second batch.
    QList<LiveChannel> channels{sportKanal(1, "Sky Sport 1 HD"), sportKanal(2, "Sky Sport 2"),
                                sportKanal(3, "Sky Sport 3"),    sportKanal(4, "Sky Sport 4"),
                                sportKanal(5, "Sky Sport 5"),    sportKanal(6, "Arte")};
};

// Follows a single load step by step with held programmes: the counts, the search over five
// channels in batches, then the matches with their hits and scores.
TEST_F(SportGuideTest, ShowsTheProgressThenTheMatchesWithTheirChannelsAndScores)
{
    h.useAppTheme();
    SportGuideScreen *s = zeige(false, &gatedEpg);
    const LEn t;
    EXPECT_EQ(s->titel()->text(), "Sports");
    EXPECT_FALSE(s->filterKnopf()->isVisibleTo(s)) << "no filter before the matches are there";
    // Four of five channels asked means that the first batch is out and stands still. Nothing has
    // been checked yet, so the text is still the general one and shows no progress.
    warte([&] { return gated.asked.size() == 4; });
    EXPECT_EQ(s->ladeText()->text(), t.sportPartienLaden());
    EXPECT_EQ(s->titel()->text(), "Sports · Football") << "counted: the sport in the title";
    for (int i = 0; i < 4; ++i)
        gated.answer(i, EpgAntwort{guides.value(gated.asked[i])});
    // The fifth request goes out once the first four are answered, and the text now counts them.
    warte([&] { return gated.asked.size() == 5; });
    EXPECT_EQ(s->ladeText()->text(), "Channels checked: 4 of 5");
    gated.answer(4, EpgAntwort{});
    // The scores are fetched separately and may arrive after the matches, hence the second
    // condition; it is evaluated after geladen(), without which there would be no first().
    warte([&] { return geladen(s) && s->state().partien()->first().stand.has_value(); });

    EXPECT_EQ(zeilen(s), QStringList({"FC Bayern München - Borussia Dortmund", "Hamburger SV - FC St. Pauli",
                                      "Sommer - Turnier", "Spanien - Deutschland"}));
    const SportPartie &laeuft = s->state().partien()->first();
    EXPECT_EQ(laeuft.stand->heimTore, 2);
    ASSERT_EQ(laeuft.treffer.size(), 1);
    EXPECT_EQ(laeuft.treffer.first().sender.name(), "Sky Sport 1 HD");
    EXPECT_TRUE(s->filterKnopf()->isVisible());
    EXPECT_TRUE(s->leiste()->isVisible()) << "football and handball";
    // Handball is in the catalogue and has its entry although its match file is empty; darts is
    // not in the catalogue.
    EXPECT_TRUE(s->leistenEintrag(Sportart::handball)->isVisible());
    EXPECT_FALSE(s->leistenEintrag(Sportart::darts)->isVisible());
    // A row's focus label is its title and its start in milliseconds, with a bar between them.
    EXPECT_EQ(h.focusLabel(), "FC Bayern München - Borussia Dortmund|" +
                                  QString::number(jetzt().addSecs(-kStundeS).toMSecsSinceEpoch()))
        << "on its own page the first match takes the focus";
    h.hoverSweep();
    h.savePicture("sport_guide");

    // The scores follow every 120 seconds while the guide lives.
    datei("live.json", Json{{"spiele", Json::array({{{"heim", "Bayern München"},
                                                     {"gast", "Dortmund"},
                                                     {"sport", "fussball"},
                                                     {"tore", {3, 1}},
                                                     {"stand", "2H"}}})}});
    // The new score is already being served, but it is fetched only when the fake clock has moved
    // on by a full interval.
    h.advanceMs(SportGuideState::kStandTaktMs);
    warte([&] { return s->state().partien()->first().stand->heimTore == 3; });
}

// GoogleTest builds fixtures without arguments, so the television variant needs a class of its
// own.
class SportGuideTvTest : public SportGuideTest
{
protected:
    SportGuideTvTest() : SportGuideTest(true) {}
};

TEST_F(SportGuideTvTest, OnTheTelevisionTheBarStandsBesideTheListAndTheAreaIsEnteredAtTheShownSport)
{
    h.useAppTheme();
    SportGuideScreen *s = zeige(true);
    warte([&] { return geladen(s) && s->state().partien()->first().stand.has_value(); });
    EXPECT_FALSE(s->schmal()) << "960 logical pixels";
    EXPECT_TRUE(s->leiste()->isVisible());
    EXPECT_TRUE(focusIn(s).isEmpty()) << "in the home shell a load moves no focus";
    // The focus comes in through the registry here. It lands on the entry of the shown sport, and
    // Right leads from there to the first match.
    EXPECT_TRUE(TvFocusRegistry::enterContentArea(QStringLiteral("sport")));
    EXPECT_EQ(h.focusLabel(), "sport-eintrag-fussball");
    h.press(Qt::Key_Right);
    EXPECT_TRUE(h.focusLabel().startsWith("FC Bayern München"));
    const QImage bild = h.savePicture("sport_guide_tv");
    // The ring of the first match keeps off the picture's right edge and the list's top.
    const QRect zeile = s->liste()->visualRect(s->liste()->currentIndex());
    const QWidget *vp = s->liste()->viewport();
    // The picture has two pixels for each logical one, hence the * 2 on the window coordinates.
    // The outermost column and line of the row must not be white, while 5 pixels further in the
    // white ring is hit.
    EXPECT_NE(bild.pixelColor(vp->mapTo(h.window(), QPoint(zeile.right(), zeile.center().y())) * 2), QColor(Qt::white));
    EXPECT_NE(bild.pixelColor(vp->mapTo(h.window(), QPoint(zeile.center().x(), zeile.top())) * 2), QColor(Qt::white));
    EXPECT_EQ(bild.pixelColor(vp->mapTo(h.window(), QPoint(zeile.right() - 5, zeile.center().y())) * 2),
              QColor(Qt::white));
}

TEST_F(SportGuideTvTest, ACalendarThatCouldNotBeFetchedShowsTheErrorWithRetryNotTheEmptyText)
{
    h.useAppTheme();
    // take() removes the file and keeps its content for the retry; until then the server answers
    // 404 for it.
    const QByteArray fussball = dateien.take("fussball.json");
    SportGuideScreen *s = zeige(true);
    // A failed load also ends with a value for the matches, so geladen() alone could not tell it
    // from an empty calendar.
    warte([&] { return geladen(s) && s->fehlerSeite() && s->fehlerSeite()->isVisible(); });
    EXPECT_TRUE(s->state().fehler());
    EXPECT_FALSE(s->leerText()->isVisible()) << "not \"Nothing is scheduled\"";
    EXPECT_EQ(s->fehlerSeite()->findChild<QLabel *>(QStringLiteral("load-error-server"))->text(),
              QStringLiteral("Server: ") + QUrl(maker.front.baseUrl()).host())
        << "the calendar's server, the maker's, not the provider's";
    EXPECT_FALSE(s->fehlerSeite()->findChild<QLabel *>(QStringLiteral("load-error-erklaerung"))->text().contains(
        QStringLiteral("account details")))
        << "nothing in the provider's account can mend the maker's server";
    EXPECT_TRUE(TvFocusRegistry::enterContentArea(QStringLiteral("sport")));
    h.press(Qt::Key_Right);
    EXPECT_EQ(h.focusLabel(), "load-error-retry");
    h.savePicture("sport_guide_error_tv");

    // The file is back before the retry is pressed, so the second fetch succeeds.
    dateien.insert("fussball.json", fussball);
    h.press(Qt::Key_Return);
    warte([&] { return geladen(s) && !s->state().sichtbar().isEmpty(); });
    EXPECT_FALSE(s->state().fehler());
    EXPECT_FALSE(s->fehlerSeite() && s->fehlerSeite()->isVisible());

    // An empty calendar is an answer: the empty text, no error.
    s->state().sportWechsel(Sportart::handball);
    warte([&] { return geladen(s); });
    EXPECT_FALSE(s->state().fehler());
    EXPECT_TRUE(s->leerText()->isVisible());
}

// In Arabic the sport bar stands on the right and the match rows mirror as a whole: time at the right, the play
// or record mark at the left. The picture is "sport_guide_ar_tv.png".
TEST_F(SportGuideTvTest, InArabicTheMatchRowsMirrorAsAWhole)
{
    h.useAppTheme();
    SportGuideScreen *s = zeige(true);
    // Made after the guide is shown, so the change of direction has to reach widgets that already
    // exist. It lives to the end of the test, past the picture.
    const test::ArabicInterface arabisch(h.window());
    warte([&] { return geladen(s) && s->state().partien()->first().stand.has_value(); });
    h.waitForFrames();
    // QPoint() is the bar's top left corner; if even that lies past the middle, the whole bar is
    // in the right half.
    EXPECT_GT(s->leiste()->mapTo(h.window(), QPoint()).x(), h.window()->width() / 2) << "the bar stands on the right";
    h.savePicture("sport_guide_ar_tv");
}

// wann() and vonBis() are static and get what they need as arguments, so no guide is shown here.
TEST_F(SportGuideTest, TheTimesOfAMatchCountCalendarDays)
{
    const LEn t;
    const QDateTime freitag(QDate(2025, 10, 31), QTime(12, 0));
    struct Fall
    {
        QDateTime now;
        QDateTime start;
        bool ganztags;
        QString erwartet;
    };
    // The cases sit where counting 24-hour spans and counting dates differ: Saturday 00:05 is 12 h
    // 5 min after Friday noon and yet tomorrow, and the last case is 23 h 45 min ahead by the wall
    // clock, less than a day. Two or more dates ahead a weekday and a date appear. An all-day
    // match shows no time, and one dated today reads "Today" although its 00:00 has passed.
    const QList<Fall> faelle{
        {freitag, QDateTime(QDate(2025, 10, 31), QTime(20, 45)), false, "Today 20:45"},
        {freitag, QDateTime(QDate(2025, 11, 1), QTime(0, 5)), false, "Tomorrow 00:05"},
        {freitag, QDateTime(QDate(2025, 11, 3), QTime(20, 45)), false, "Mon 3 Nov 20:45"},
        {jetzt(), QDateTime(QDate(2025, 6, 14), QTime(0, 0)), true, "Sat 14 Jun"},
        {jetzt(), QDateTime(QDate(2025, 6, 12), QTime(0, 0)), true, "Today"},
        // The night of the spring clock change has 23 hours: the next day is still tomorrow.
        {QDateTime(QDate(2025, 3, 29), QTime(23, 30)), QDateTime(QDate(2025, 3, 30), QTime(23, 15)), false,
         "Tomorrow 23:15"},
    };
    for (const Fall &f : faelle)
        EXPECT_EQ(SportGuideState::wann(t, f.start, f.ganztags, f.now), f.erwartet) << f.erwartet.toStdString();
    // Weekdays and dates are the language's: German keeps the calendar's own form, others their locale's.
    const std::pair<L, QString> sprachen[] = {
        {LDe(), "Mo 3.11. 20:45"}, {LFr(), "lun. 3/11 20:45"}, {LJa(), "月 11/3 20:45"}};
    // Index 2 is Monday 3 November 20:45 in the list above; moving that case changes what is
    // compared here.
    for (const auto &[sprache, erwartet] : sprachen)
        EXPECT_EQ(SportGuideState::wann(sprache, faelle[2].start, false, freitag), erwartet) << erwartet.toStdString();

    SportPartie p;
    p.start = QDateTime(QDate(2025, 6, 14), QTime(15, 30));
    p.ende = p.start.addSecs(2 * kStundeS);
    EXPECT_EQ(SportGuideState::vonBis(p), "15:30–17:30");
    p.ganztags = true;
    // An all-day match has no hours to show, even with start and end both set.
    EXPECT_EQ(SportGuideState::vonBis(p), "");
}

TEST_F(SportGuideTest, TheBarFollowsTheProfilesPicksAndASwitchClearsTheFilters)
{
    SportGuideScreen *s = zeige(false);
    warte([&] { return geladen(s) && s->state().bereit(); });
    SportGuideState &state = s->state();
    // The catalogue's 7 + 3, not the four matches that are loaded.
    EXPECT_EQ(state.anzahlen().value(Sportart::fussball), 10);
    EXPECT_EQ(s->leistenEintrag(Sportart::fussball)->isVisible(), true);

    state.landWaehlen(QStringLiteral("de"));
    state.ligaWaehlen(QStringLiteral("Bundesliga"));
    // Country, league and the number of matches left: two of the three under de are Bundesliga.
    EXPECT_EQ(s->filterZeile()->text(), "de · Bundesliga · 2");
    state.sportWechsel(Sportart::fussball);
    EXPECT_TRUE(state.filterLand()) << "the shown sport again does nothing";
    EXPECT_TRUE(geladen(s));

    state.sportWechsel(Sportart::handball);
    EXPECT_FALSE(state.filterLand());
    EXPECT_FALSE(state.filterLiga());
    // Checked without waiting: the old matches and filters have to be gone when sportWechsel()
    // returns, so that no football row stands under the handball title.
    EXPECT_FALSE(geladen(s));
    EXPECT_EQ(s->ladeText()->text(), LEn().sportPartienLaden());
    EXPECT_EQ(s->titel()->text(), "Sports · Handball");
    warte([&] { return geladen(s); });

    // One picked sport that the catalogue holds: the bar has one entry and is hidden, and the guide shows it.
    QCoro::waitFor(ProfileManager::instance().saveSportAuswahl({QStringLiteral("fussball")}, {}, {}, false));
    // The guide was showing handball, which the new selection leaves out, so it has to change the
    // sport by itself.
    EXPECT_EQ(state.sportart(), Sportart::fussball);
    EXPECT_FALSE(s->leiste()->isVisible());
    warte([&] { return geladen(s); });
    EXPECT_EQ(zeilen(s).size(), 4);
    // The profile manager is a singleton that outlives this test, so the selection is emptied
    // again for the next one.
    QCoro::waitFor(ProfileManager::instance().saveSportAuswahl({}, {}, {}, false));
}

// Two searches overlap here, and the outcome must depend on the sport chosen last, not on the
// order of the answers.
TEST_F(SportGuideTest, TwoQuickSwitchesShowTheSecondSportWhicheverLoadEndsLast)
{
    // With `arte` in place of `sky` handball needs channel 6 alone, so its request can be told
    // from football's by the id.
    datei("handball.json",
          Json{{"ereignisse", Json::array({ereignis("THW Kiel", "SG Flensburg", kStundeS, "de", "HBL",
                                                    {{"sport", "handball"}, {"sender", Json::array({"arte"})}})})}});
    SportGuideScreen *s = zeige(false, &gatedEpg);
    warte([&] { return gated.asked.size() == 4; });
    SportGuideState &state = s->state();
    // Darts is replaced at once, so its load is overtaken as well.
    state.sportWechsel(Sportart::darts);
    state.sportWechsel(Sportart::handball);
    // The guides of the first football batch free the programme requests; the handball guide is answered
    // first, football's second batch last.
    for (int i = 0; i < 4; ++i)
        gated.answer(i, EpgAntwort{});
    // 5 belongs to football's outdated second batch, 6 to handball. Their order in `asked` is not
    // assumed, so the answers below find the index by the id.
    warte([&] { return gated.asked.contains(5) && gated.asked.contains(6); });
    gated.answer(gated.asked.indexOf(6), EpgAntwort{});
    warte([&] { return geladen(s); });
    EXPECT_EQ(zeilen(s), QStringList({"THW Kiel - SG Flensburg"}));
    gated.answer(gated.asked.indexOf(5), EpgAntwort{});
    // The expected result is that nothing changes, which gives no condition to wait for; 50 rounds
    // of the event loop let the late answer arrive.
    for (int i = 0; i < 50; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(state.sportart(), Sportart::handball);
    EXPECT_EQ(zeilen(s), QStringList({"THW Kiel - SG Flensburg"}))
        << "the football matches, arriving last, are dropped";
    // One channel is handball's count; football's would be five.
    EXPECT_EQ(state.zuPruefen(), 1) << "and so is football's progress";
}

// Three reasons have three texts: the profile's selection hides the matches there are, the filter
// finds none, or the calendar itself is empty.
TEST_F(SportGuideTest, TheEmptyListSaysWhy)
{
    SportLigen nurHbl;
    // The selection holds the country `at` without naming a league. The four football matches are
    // under de and int, so none passes.
    nurHbl.insert(QStringLiteral("at"), {});
    QCoro::waitFor(ProfileManager::instance().saveSportAuswahl({}, nurHbl, {}, false));
    SportGuideScreen *s = zeige(false);
    warte([&] { return geladen(s); });
    EXPECT_EQ(s->leerText()->text(),
              "There are 4 fixtures for Football in the next 8 days, but none from your selection. You can change "
              "this in your profile under “Sports – my selection”.");
    EXPECT_TRUE(s->leerText()->isVisible());

    QCoro::waitFor(ProfileManager::instance().saveSportAuswahl({}, {}, {}, false));
    warte([&] { return geladen(s) && !s->state().sichtbar().isEmpty(); });
    // No match is under fr. The selection was emptied before this, since with it the list would be
    // empty for the first reason.
    s->state().landWaehlen(QStringLiteral("fr"));
    EXPECT_EQ(s->leerText()->text(), "No Football found in the coming days.");

    // The change of sport also drops the fr filter, so the text below speaks of the calendar
    // alone.
    s->state().sportWechsel(Sportart::handball);
    warte([&] { return geladen(s); });
    EXPECT_EQ(s->leerText()->text(), "Nothing is scheduled for Handball in the next 8 days. New fixtures appear here "
                                     "as soon as they are in the schedule.");
}

TEST_F(SportGuideTest, TheFilterDialogNarrowsByCountryThenLeague)
{
    SportGuideScreen *s = zeige(false);
    // The list must have the focus before Up is pressed, and it then stands on the first row, from
    // where Up leads out to the filter.
    warte([&] { return geladen(s) && s->liste()->hasFocus(); });
    h.press(Qt::Key_Up);
    EXPECT_EQ(h.focusLabel(), "sport-filter") << "Up at the top of the list";
    h.press(Qt::Key_Return);
    h.waitForFrames();
    EXPECT_EQ(h.focusLabel(), "sport-filter-ok");

    auto *dialog = h.window()->findChild<QDialog *>(QStringLiteral("sport-filter-dialog"));
    ASSERT_TRUE(dialog);
    QStringList chips;
    // Countries come first, then leagues, and without a chosen country the leagues of both are
    // offered. Pokal and Nations League have one match each; Pokal leads because its match comes
    // earlier in the calendar.
    for (const AuswahlChip *c : dialog->findChildren<AuswahlChip *>())
        chips.append(c->text());
    EXPECT_EQ(chips, QStringList({"All countries", "de (3)", "int (1)", "All leagues", "Bundesliga (2)", "Pokal (1)",
                                  "Nations League (1)"}))
        << "by count, equal counts in order of first appearance";

    // Up into the leagues, along the row to a chip, OK; then up to the countries.
    h.press(Qt::Key_Up);
    // A league is chosen before a country, which gives the country something to clear: Pokal
    // occurs under de only and would leave no match under int.
    ASSERT_TRUE(geheZu("filter-liga-Pokal")) << h.focusLabel().toStdString();
    h.press(Qt::Key_Return);
    EXPECT_EQ(s->state().filterLiga(), "Pokal");
    EXPECT_EQ(h.focusLabel(), "filter-liga-Pokal") << "the chosen chip keeps the focus";
    h.press(Qt::Key_Up);
    ASSERT_TRUE(geheZu("filter-land-int"));
    h.press(Qt::Key_Return);
    EXPECT_EQ(s->state().filterLand(), "int");
    EXPECT_FALSE(s->state().filterLiga()) << "a country clears the league";
    chips.clear();
    // Searched for again, since the choice of a country changes which leagues are offered.
    for (const AuswahlChip *c : dialog->findChildren<AuswahlChip *>(QString(), Qt::FindChildrenRecursively))
        if (c->objectName().startsWith("filter-liga"))
            chips.append(c->text());
    EXPECT_EQ(chips, QStringList({"All leagues", "Nations League (1)"})) << "leagues of the chosen country only";
    EXPECT_EQ(h.focusLabel(), "filter-land-int") << "the chosen chip keeps the focus";
    EXPECT_EQ(s->filterZeile()->text(), "int · 1");
    EXPECT_EQ(zeilen(s), QStringList({"Spanien - Deutschland"}));

    h.press(Qt::Key_Escape);
    h.waitForFrames();
    // findChild() also finds hidden widgets, so the dialog has to be destroyed, not merely closed.
    EXPECT_FALSE(h.window()->findChild<QDialog *>(QStringLiteral("sport-filter-dialog")));
}

TEST_F(SportGuideTest, LeftFromTheListWithoutABarReachesTheRailOnlyOnAPress)
{
    // With one picked sport the bar is hidden, so Left in the list has no entry to go to.
    QCoro::waitFor(ProfileManager::instance().saveSportAuswahl({QStringLiteral("fussball")}, {}, {}, false));
    int schienen = 0;
    // Takes the place of the rail and counts the calls. It refers to a local counter, so it has to
    // be taken out again before the test function returns.
    TvFocusRegistry::setShowAndFocusRail([&](bool) { ++schienen; });
    for (const bool fromHome : {true, false}) {
        SportGuideScreen *s = zeige(fromHome);
        warte([&] { return geladen(s) && s->state().bereit(); });
        EXPECT_FALSE(s->leiste()->isVisible());
        if (fromHome) {
            EXPECT_TRUE(focusIn(s).isEmpty()) << "in the home shell a load moves no focus";
            ASSERT_TRUE(TvFocusRegistry::enterContentArea(QStringLiteral("sport")));
        }
        EXPECT_TRUE(s->liste()->hasFocus());
        // The second argument sends the press as the repeat of a held key, which must not carry
        // the focus out of the list.
        h.press(Qt::Key_Left, true);
        h.press(Qt::Key_Left, true);
        EXPECT_EQ(schienen, 0) << "a held key never";
        h.press(Qt::Key_Up, true);
        EXPECT_TRUE(s->liste()->hasFocus()) << "holding Up at the top stays in the list";
        h.press(Qt::Key_Left);
        EXPECT_EQ(schienen, fromHome ? 1 : 0) << "one press, in the home shell only";
        // Each round counts from zero, and its guide is gone before the next one is shown.
        schienen = 0;
        schliessen(s);
    }
    TvFocusRegistry::setShowAndFocusRail({});
    QCoro::waitFor(ProfileManager::instance().saveSportAuswahl({}, {}, {}, false));
}

TEST_F(SportGuideTest, TheBarAndTheListHandOverTheFocus)
{
    SportGuideScreen *s = zeige(false);
    warte([&] { return geladen(s) && s->liste()->hasFocus(); });
    h.press(Qt::Key_Down);
    const QString zweite = h.focusLabel();
    EXPECT_TRUE(zweite.startsWith("Hamburger SV"));
    h.press(Qt::Key_Left);
    EXPECT_EQ(h.focusLabel(), "sport-eintrag-fussball") << "the shown sport's entry";
    h.press(Qt::Key_Down);
    EXPECT_EQ(h.focusLabel(), "sport-eintrag-handball");
    // Walking onto the handball entry has not changed the sport: the football list is still there
    // and returns to its second row. The change takes Return, as at the end of this test.
    h.press(Qt::Key_Right);
    EXPECT_EQ(h.focusLabel(), zweite) << "back to where the list was left";
    h.press(Qt::Key_Right);
    EXPECT_EQ(h.focusLabel(), zweite) << "Right in the list does nothing";
    h.press(Qt::Key_Left);
    h.press(Qt::Key_Down);
    h.press(Qt::Key_Return);
    EXPECT_EQ(s->state().sportart(), Sportart::handball);
}

TEST_F(SportGuideTest, NarrowItShowsChipsOverCardsAndTheFirstCardTakesTheFocus)
{
    // Resized before the guide is built, so it is in the narrow form from the start.
    h.window()->resize(520, 720);
    SportGuideScreen *s = zeige(false);
    warte([&] { return geladen(s) && s->state().bereit(); });
    h.waitForFrames();
    EXPECT_TRUE(s->schmal());
    EXPECT_FALSE(s->leiste()->isVisible());
    EXPECT_TRUE(s->chip(Sportart::fussball)->isVisible());
    // The chip carries the same catalogue count as the bar, 7 + 3, not the number of cards.
    EXPECT_EQ(s->chip(Sportart::fussball)->text(), "Football  10");
    EXPECT_TRUE(s->chip(Sportart::fussball)->gewaehlt());
    EXPECT_TRUE(h.focusLabel().startsWith("FC Bayern München")) << "the first card";
    h.hoverSweep();
    h.press(Qt::Key_Up);
    EXPECT_TRUE(h.focusLabel().startsWith("sport-chip-")) << "plain traversal up to the chips";
}

TEST_F(SportGuideTest, TheLoaderGivesItsPlaceToTheGuideOrSaysThatNothingWasFound)
{
    test::FakePlayerApi api;
    ASSERT_TRUE(api.start());
    XtreamConfig zugang;
    zugang.baseUrl = api.baseUrl();
    zugang.username = QStringLiteral("nutzer");
    zugang.password = QStringLiteral("geheim");
    zugang.alleAdressen = {api.baseUrl()};
    // An answer stays in force until it is replaced under the same name, so the later parts of
    // this test set just what differs.
    api.answer(QStringLiteral("get_live_streams"),
               R"([{"stream_id": 1, "name": "Sky Sport 1 HD"}, {"stream_id": 6, "name": "Arte"}])");
    api.answer(QStringLiteral("get_live_categories"), R"([{"category_id": "1", "category_name": "Sport"}])");
    SportGuideDienste mit = dienste();
    // The guides from zeige() are handed their channels; the loader has to fetch them from the
    // provider and needs the access data for it.
    mit.zugang = zugang;
    auto *lader = new SportGuideLader(h.window(), mit);
    gezeigt.append(lader);
    h.show(lader);
    EXPECT_EQ(lader->findChild<QLabel *>(QStringLiteral("sport-lader-titel"))->text(), "Sports");
    warte([&] { return lader->screen() != nullptr; });
    EXPECT_TRUE(lader->screen()->fromHome());
    EXPECT_EQ(lader->screen()->channels().size(), 2);
    schliessen(lader);

    // A failing provider is a failure with a retry, not an empty channel list.
    api.answer(QStringLiteral("get_live_categories"), {HttpTestServer::Reply{500, "kaputt", {}, 0, false}});
    lader = new SportGuideLader(h.window(), mit);
    gezeigt.append(lader);
    h.show(lader);
    // fehler() is null as long as nothing has failed, so it is tested before it is used.
    warte([&] { return lader->fehler() && lader->fehler()->isVisible(); });
    EXPECT_FALSE(lader->meldung()->isVisible());
    EXPECT_FALSE(lader->screen());
    EXPECT_EQ(h.focusLabel(), "load-error-retry");
    // The channel list answered throughout; the failed categories alone kept the guide away.
    api.answer(QStringLiteral("get_live_categories"), R"([{"category_id": "1", "category_name": "Sport"}])");
    h.press(Qt::Key_Return);
    warte([&] { return lader->screen() != nullptr; });
    EXPECT_EQ(lader->screen()->channels().size(), 2) << "the retry loaded";
    schliessen(lader);

    // A provider that answers without channels has none to offer.
    api.answer(QStringLiteral("get_live_streams"), "[]");
    lader = new SportGuideLader(h.window(), mit);
    gezeigt.append(lader);
    h.show(lader);
    // This loader has no guide in it, so TearDown() deletes it without waiting.
    warte([&] { return lader->meldung()->isVisible(); });
    EXPECT_EQ(lader->meldung()->text(), LEn().sportKeineSender());
    EXPECT_FALSE(lader->fehler());
    EXPECT_FALSE(lader->screen());
}

TEST_F(SportGuideTest, TheGuideGoneWhileItLoadsStopsTheSearchAndShowsNothing)
{
    SportGuideScreen *s = zeige(false, &gatedEpg);
    warte([&] { return gated.asked.size() == 4; });
    // Deleted directly, because schliessen() would first wait for the search to end. The entry in
    // `gezeigt` turns null by itself.
    delete s;
    for (int i = 0; i < 4; ++i)
        gated.answer(i, EpgAntwort{});
    for (int i = 0; i < 50; ++i)
        QCoreApplication::processEvents();
    // Football has five channels to check, so a search that went on would have made a fifth
    // request.
    EXPECT_EQ(gated.asked.size(), 4) << "no batch after the removal";
}

QStringList namen(const QList<LiveChannel> &kanaele)
{
    QStringList out;
    for (const LiveChannel &k : kanaele)
        out.append(k.name());
    return out;
}

// The DAZN channels as a provider carries them: numbered event channels (one in two qualities), one without a
// number, the information channel and a plain DAZN channel.
QList<LiveChannel> daznKanaele()
{
    // Listed out of number order (10, 7, 2), so that sorting shows. The ids return in the object
    // names of the dialog entries: `sport-event-42` is "DAZN Event 2".
    return {sportKanal(40, "DAZN Event 10"),   sportKanal(41, "DAZN Event 7"), sportKanal(42, "DAZN Event 2"),
            sportKanal(43, "DAZN Event 2 HD"), sportKanal(44, "DAZN Event"),   sportKanal(45, "DAZN Event Info"),
            sportKanal(46, "DAZN 1")};
}

TEST_F(SportGuideTest, DaznChannelsAreToldByTheirNamesAndOfferedByNumber)
{
    // The three functions look at the name alone, whatever its case. "dazn 1 EVENT 12 hd" has the
    // number 12, not 1. "Sky Event 3" has a number but is no DAZN event, and neither is "DAZN 1".
    // The information channel counts as an event by its name and is told apart by istInfoKanal().
    const struct
    {
        QString name;
        bool event;
        bool info;
        qint64 nummer;
    } faelle[] = {
        {"DAZN Event 7", true, false, 7},
        {"dazn 1 EVENT 12 hd", true, false, 12},
        {"DAZN Event Info", true, true, SportGuideState::kOhneNummer},
        {"DAZN Event", true, false, SportGuideState::kOhneNummer},
        {"DAZN 1", false, false, 1},
        {"Sky Event 3", false, false, 3},
    };
    for (const auto &f : faelle) {
        EXPECT_EQ(SportGuideState::istDaznEvent(f.name), f.event) << f.name.toStdString();
        EXPECT_EQ(SportGuideState::istInfoKanal(f.name), f.info) << f.name.toStdString();
        EXPECT_EQ(SportGuideState::kanalNummer(f.name), f.nummer) << f.name.toStdString();
    }

    // One per base name, by number, the unnumbered one last; equal numbers keep the provider's order.
    QList<LiveChannel> alle = daznKanaele();
    // A different base name with the number of "DAZN Event 7": both stay, whereas "DAZN Event 2"
    // and "DAZN Event 2 HD" share a base name and become one.
    alle.append(sportKanal(47, "DAZN Event Extra 7"));
    const SportGuideState state(alle, dienste());
    // Eight channels give five: the HD double, the information channel and "DAZN 1" are left out.
    EXPECT_EQ(namen(state.eventKanaele()),
              QStringList({"DAZN Event 2", "DAZN Event 7", "DAZN Event Extra 7", "DAZN Event 10", "DAZN Event"}));

    // The information channel from 30 minutes before the start until the end, whatever the match's own channels.
    SportPartie p;
    p.titel = QStringLiteral("Hertha BSC - Union Berlin");
    // Exactly at the limit, which still counts; one millisecond more, further down, does not.
    p.start = jetzt().addSecs(SportGuideState::kInfoVorlaufS);
    p.ende = p.start.addSecs(2 * kStundeS);
    p.treffer = {SenderTreffer{channels.at(1)}};
    ASSERT_TRUE(state.infoKanal(p));
    EXPECT_EQ(state.infoKanal(p)->name(), "DAZN Event Info");
    p.start = p.start.addMSecs(1);
    EXPECT_FALSE(state.infoKanal(p)) << "more than 30 minutes ahead";
    p.start = jetzt().addSecs(-2 * kStundeS);
    // The end is exclusive: with `ende` equal to now the match is already over.
    p.ende = jetzt();
    EXPECT_FALSE(state.infoKanal(p)) << "over";
    EXPECT_FALSE(SportGuideState(channels, dienste()).infoKanal(p)) << "no information channel";
}

// The guide as a page over a first page of the route stack, its player scripted, the recordings faked and the
// short messages shown in the window.
class SportWahlTest : public SportGuideTest
{
protected:
    void SetUp() override
    {
        // The base goes first, as it sets the clock and the calendar that the rest works with.
        SportGuideTest::SetUp();
        stapel = new QStackedWidget(h.window());
        Navigator::instance().attach(stapel);
        // An empty page lies at the bottom, so popping the guide leaves a depth of 1 and not an
        // empty stack.
        Navigator::instance().push([](QWidget *parent) { return new QWidget(parent); });
        Messenger::instance().attach(h.window(), &h.scheduler());
        aufnahmen.uhr = &clock();
        // The service is reached through a global pointer but belongs to this fixture, so
        // TearDown() has to take it out again.
        ScheduledRecordingService::install(&aufnahmen);
    }
    // The guides come to rest first, then the global services let go, and after that the stack is
    // deleted together with its pages. The base comes last; it does not know these pages, since
    // seite() keeps them in `seiten` and not in `gezeigt`.
    void TearDown() override
    {
        for (const QPointer<SportGuideScreen> &s : std::as_const(seiten))
            if (s)
                ruhen(s);
        ScheduledRecordingService::install(nullptr);
        Messenger::instance().attach(nullptr);
        Navigator::instance().attach(nullptr);
        delete stapel;
        // The remembered choices are static and outlive the guides, so without this they would
        // reach the next test.
        SportGuideState::eventWahl().clear();
        SportGuideTest::TearDown();
    }

    // The same wait as in schliessen() but without the delete, because a pushed page belongs to
    // the stack.
    void ruhen(SportGuideScreen *s)
    {
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                gated.answerOpen(EpgAntwort{});
                return s->state().ruht();
            },
            10'000));
    }

    // Adds a match to the football calendar.
    void dazu(const Json &e)
    {
        // This local `kalender` is the parsed file and hides the member of the same name. Call
        // dazu() before seite(), as the guide reads the file when it loads. The list goes by
        // start, so a match appended here can still come second.
        Json kalender = Json::parse(dateien.value("fussball.json").toStdString());
        kalender["ereignisse"].push_back(e);
        datei("fussball.json", kalender);
    }

    // The guide pushed as a page and loaded, the focus on its first match.
    SportGuideScreen *seite()
    {
        // The player is the real screen with its surroundings replaced: the shared clock and
        // scheduler, a fresh scripted controller for each player, an empty short programme and a
        // background check that says no.
        SportGuideDienste d = dienste();
        d.player.clock = &clock();
        d.player.scheduler = &h.scheduler();
        d.player.adressWahl = &adressen;
        d.player.imHintergrund = [] { return false; };
        d.player.kurzEpg = [](qint64, int) -> QCoro::Task<QList<EpgEntry>> { co_return QList<EpgEntry>{}; };
        d.player.controller = [] { return std::make_unique<test::FakePlayerController>(); };
        // The channels are read here, so a test has to append its own before it calls seite().
        const QList<LiveChannel> kanaele = channels;
        Navigator::instance().push([&](QWidget *parent) { return new SportGuideScreen(kanaele, false, parent, d); });
        h.show(stapel);
        auto *s = qobject_cast<SportGuideScreen *>(Navigator::instance().top());
        seiten.append(s);
        // The first Return of a test and the walk in tippe() start from the list, so the focus
        // must have arrived there.
        warte([&] { return geladen(s) && s->liste()->hasFocus(); });
        return s;
    }

    // Null when another kind of page is on top, so it both tells whether a player is open and
    // gives access to it.
    static LivePlayerScreen *player() { return qobject_cast<LivePlayerScreen *>(Navigator::instance().top()); }

    // Leaves the player by Back, as the remote does.
    void playerVerlassen()
    {
        // Stops as soon as no player is on top, since a further Escape would go to the guide.
        for (int i = 0; i < 3 && player(); ++i)
            h.press(Qt::Key_Escape);
        h.waitForFrames();
    }

    // Walks the list down to the match whose title begins with `titel` and presses OK on it.
    void tippe(const QString &titel)
    {
        // Walks downwards only, so the match must be at or below the focused row.
        for (int i = 0; i < 8 && !h.focusLabel().startsWith(titel); ++i)
            h.press(Qt::Key_Down);
        ASSERT_TRUE(h.focusLabel().startsWith(titel)) << h.focusLabel().toStdString();
        h.press(Qt::Key_Return);
        h.waitForFrames();
    }

    QDialog *dialog(const QString &name) const { return h.window()->findChild<QDialog *>(name); }

    // The entries of an open channel question, in order.
    QStringList eintraege(const QString &name) const
    {
        // Picked by object name, so that other buttons of the dialog do not count. Without an open
        // dialog the list is empty.
        QStringList out;
        if (QDialog *d = dialog(name))
            for (const QAbstractButton *b : d->findChildren<QAbstractButton *>())
                if (b->objectName().startsWith("sport-wahl-") || b->objectName().startsWith("sport-event-"))
                    out.append(b->text());
        return out;
    }

    QStackedWidget *stapel = nullptr;
    AdressWahl adressen;
    test::FakeScheduledRecordings aufnahmen;
    // The stack owns these pages; one that a test pops turns null here and is skipped in
    // TearDown().
    QList<QPointer<SportGuideScreen>> seiten;
};

TEST_F(SportWahlTest, OneChannelPlaysARunningMatchAtOnceAndOffersToRecordAComingOne)
{
    // The same 20:45 as in the calendar, so the programme on channel 2 is found for this match and
    // becomes its one channel.
    const QDateTime hsv = jetzt().addSecs(8 * kStundeS + 45 * 60);
    guides.insert(2, {sendung(QStringLiteral("Hamburger SV - FC St. Pauli"), hsv, 2 * kStundeS)});
    SportGuideScreen *s = seite();
    h.press(Qt::Key_Return);
    h.waitForFrames();
    ASSERT_TRUE(player()) << "the running match plays without a question";
    EXPECT_EQ(namen(player()->state().channels()), QStringList({"Sky Sport 1 HD"}));
    playerVerlassen();
    ASSERT_EQ(Navigator::instance().top(), s);

    tippe("Hamburger SV");
    EXPECT_FALSE(dialog("sport-sender-wahl")) << "one channel: no channel question";
    QDialog *frage = dialog("sport-aufnahme-frage");
    ASSERT_TRUE(frage);
    const SportPartie hamburg = s->state().sichtbar().at(1);
    EXPECT_EQ(frage->findChild<QLabel *>("sport-aufnahme-text")->text(),
              "Starts later on Sky Sport 2: Today 20:45, until " + hamburg.ende.toString("HH:mm") +
                  ". Schedule a recording? The app must stay open for it.");
    EXPECT_EQ(h.focusLabel(), "sport-aufnahme-planen");
    EXPECT_EQ(qobject_cast<QAbstractButton *>(QApplication::focusWidget())->text(), "Schedule recording (20:45)");
    h.press(Qt::Key_Escape);
    h.waitForFrames();
    EXPECT_FALSE(dialog("sport-aufnahme-frage"));
    EXPECT_TRUE(aufnahmen.auftraege.isEmpty()) << "cancelled: nothing scheduled";
    EXPECT_EQ(Messenger::instance().sichtbarerText(), "") << "and nothing said";

    // The focus is back on the match, so the first Return opens the question again and the second
    // presses its focused button.
    ASSERT_TRUE(h.focusLabel().startsWith("Hamburger SV"));
    h.press(Qt::Key_Return);
    h.waitForFrames();
    h.press(Qt::Key_Return);
    // The order is carried out asynchronously; the message is the sign that its result has come
    // back.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Messenger::instance().sichtbarerText().isEmpty(); }, 5'000));
    ASSERT_EQ(aufnahmen.auftraege.size(), 1);
    const test::FakeScheduledRecordings::Auftrag &a = aufnahmen.auftraege.first();
    EXPECT_EQ(a.channelName, "Sky Sport 2");
    EXPECT_EQ(a.streamId, 2);
    EXPECT_EQ(a.title, "Hamburger SV - FC St. Pauli");
    EXPECT_EQ(a.start, hamburg.start) << "the calendar's times exactly";
    EXPECT_EQ(a.end, hamburg.ende);
    EXPECT_EQ(Messenger::instance().sichtbarerText(),
              "Recording scheduled: Hamburger SV - FC St. Pauli at 20:45. The app has to stay open for this.");
}

TEST_F(SportWahlTest, ARecordingTheServiceCouldNotStartIsReportedAsFailed)
{
    const QDateTime hsv = jetzt().addSecs(8 * kStundeS + 45 * 60);
    guides.insert(2, {sendung(QStringLiteral("Hamburger SV - FC St. Pauli"), hsv, 2 * kStundeS)});
    aufnahmen.starten = false;
    seite();
    tippe("Hamburger SV");
    ASSERT_TRUE(dialog("sport-aufnahme-frage"));
    // The question stayed open until the match had begun: the service had to start at once, and did not.
    clock().advanceMs(9 * kStundeS * 1000);
    h.press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Messenger::instance().sichtbarerText().isEmpty(); }, 5'000));
    // The order did reach the service; what failed is its outcome, and the message has to follow
    // that.
    EXPECT_EQ(aufnahmen.auftraege.size(), 1);
    EXPECT_EQ(Messenger::instance().sichtbarerText(),
              "Recording could not start: stream not reachable or end time already passed");
}

TEST_F(SportWahlTest, WithoutARecordingServiceTheGuideSaysSoInsteadOfClaimingASchedule)
{
    const QDateTime hsv = jetzt().addSecs(8 * kStundeS + 45 * 60);
    guides.insert(2, {sendung(QStringLiteral("Hamburger SV - FC St. Pauli"), hsv, 2 * kStundeS)});
    // The order is still counted below: the guide asks the service and words its message by the
    // answer.
    aufnahmen.verfuegbar = false;
    seite();
    tippe("Hamburger SV");
    ASSERT_TRUE(dialog("sport-aufnahme-frage"));
    h.press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Messenger::instance().sichtbarerText().isEmpty(); }, 5'000));
    EXPECT_EQ(aufnahmen.auftraege.size(), 1);
    EXPECT_EQ(Messenger::instance().sichtbarerText(), "Recording is not available in this version of the app.");
}

TEST_F(SportWahlTest, TheInformationChannelLeadsToTheEventChannelWhichIsRememberedForTheMatch)
{
    channels.append(daznKanaele());
    // Starts in 20 minutes, within the 30 minutes before a match in which the information channel
    // is offered. No programme names this match, so it has no channel of its own.
    dazu(ereignis("Hertha BSC", "Union Berlin", 20 * 60, "de", "Bundesliga"));
    SportGuideScreen *s = seite();
    tippe("Hertha BSC");
    // A single channel of the match's own is taken without a question, but the information channel
    // is asked about even when it is the sole entry.
    ASSERT_TRUE(dialog("sport-sender-wahl"));
    EXPECT_EQ(eintraege("sport-sender-wahl"), QStringList({"DAZN Event Info"})) << "no channels of its own";
    // The wording goes by the time: the match has not begun, so it speaks of recording, although
    // choosing the information channel plays it at once.
    EXPECT_EQ(dialog("sport-sender-wahl")->findChild<QLabel *>("sport-wahl-frage")->text(),
              "Which channel should be recorded?");
    EXPECT_EQ(h.focusLabel(), "sport-wahl-info");
    h.press(Qt::Key_Return);
    h.waitForFrames();
    ASSERT_TRUE(player());
    EXPECT_EQ(namen(player()->state().channels()), QStringList({"DAZN Event Info"}));
    playerVerlassen();

    ASSERT_TRUE(dialog("sport-event-frage")) << "asked once the player is closed";
    EXPECT_EQ(eintraege("sport-event-frage"),
              QStringList({"DAZN Event 2", "DAZN Event 7", "DAZN Event 10", "DAZN Event", "None"}));
    // Ordered by the number in the name, not by id: 42 is "DAZN Event 2" and stands before 41,
    // "DAZN Event 7".
    EXPECT_EQ(h.focusLabel(), "sport-event-42");
    h.press(Qt::Key_Down);
    EXPECT_EQ(h.focusLabel(), "sport-event-41");
    h.press(Qt::Key_Return);
    h.waitForFrames();
    ASSERT_TRUE(player()) << "the named event channel plays before the match has begun";
    EXPECT_EQ(namen(player()->state().channels()), QStringList({"DAZN Event 7"}));
    playerVerlassen();
    EXPECT_FALSE(dialog("sport-aufnahme-frage")) << "no recording offer";
    EXPECT_TRUE(aufnahmen.auftraege.isEmpty());

    // The match now shows its event channel, on this page and on any other guide.
    const SportPartie hertha = s->state().sichtbar().at(1);
    ASSERT_EQ(hertha.titel, "Hertha BSC - Union Berlin");
    EXPECT_EQ(namen(s->state().senderVon(hertha)), QStringList({"DAZN Event 7"}));
    // A newly built state has nothing from the page itself, so the choice must come from the
    // static eventWahl().
    EXPECT_EQ(namen(SportGuideState(channels, dienste()).senderVon(hertha)), QStringList({"DAZN Event 7"}));
    h.press(Qt::Key_Return);
    h.waitForFrames();
    EXPECT_EQ(eintraege("sport-sender-wahl"), QStringList({"DAZN Event Info", "DAZN Event 7"}));
    EXPECT_EQ(h.focusLabel(), "sport-wahl-41") << "the match's own channel first";
    h.press(Qt::Key_Escape);
}

TEST_F(SportWahlTest, TheChannelQuestionListsTheInformationChannelFirstAndGoesWithTheGuide)
{
    h.useAppTheme();
    channels.append(sportKanal(45, "DAZN Event Info"));
    // Channel 3 gets the programme of channel 1, so the running match has two channels of its own
    // and a question is needed.
    guides.insert(3, guides.value(1));
    SportGuideScreen *s = seite();
    h.press(Qt::Key_Return);
    h.waitForFrames();
    QDialog *frage = dialog("sport-sender-wahl");
    ASSERT_TRUE(frage);
    EXPECT_EQ(frage->findChild<QLabel *>("tafel-titel")->text(), "FC Bayern München - Borussia Dortmund");
    EXPECT_EQ(frage->findChild<QLabel *>("sport-wahl-frage")->text(), "Which channel do you want to watch?");
    EXPECT_EQ(eintraege("sport-sender-wahl"), QStringList({"DAZN Event Info", "Sky Sport 1 HD", "Sky Sport 3"}));
    // The information channel is listed first, but the focus goes to the first channel whose
    // programme carries the match.
    EXPECT_EQ(h.focusLabel(), "sport-wahl-1");
    h.hoverSweep();
    h.savePicture("sport_channel_choice");

    // The loads of the page have to end before pop() removes it, as in schliessen().
    ruhen(s);
    const QPointer<SportGuideScreen> guide(s);
    Navigator::instance().pop();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !guide && !dialog("sport-sender-wahl"); }, 5'000))
        << "the question goes with the guide";
    // Just the empty first page is left, with no player above it.
    EXPECT_EQ(Navigator::instance().depth(), 1) << "and nothing plays";
}

} // namespace
