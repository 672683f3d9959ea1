/*
 * Checks how a loaded copy of a profile's settings finds its way back to disk. A copy comes from
 * laden() and returns through speichern() or ligenNachziehen(). If its profile is active at that
 * moment, the call changes m_store, which writes the file once its delay has run out; otherwise
 * the call updates that profile's own file before it completes. Tests therefore need schreiben()
 * before they read what the store saved, but can read another profile's file right after the
 * await. The stamps come from the test clock, which moves only through m_scheduler, so exact
 * values can be expected.
 */
#include "core/profiles/profil_einstellungen.h"
#include "core/profiles/profile_data.h"
#include "core/utils/safe_file.h"
#include "profile_store_fixture.h"

#include <vector>

using namespace tolvek;
using namespace tolvek::test;
using namespace Qt::StringLiterals;

namespace {

// Has to be at least the store's write delay: a shorter step in schreiben() would leave the timer
// unfired and the tests reading an old file.
constexpr qint64 kEinstellungenVerzugMs = 3'000;

// Anna ("a") is active, Ben ("b") is not; the store is the process's profile store.
class ProfilEinstellungenTest : public ProfileStoreTest
{
protected:
    void SetUp() override
    {
        // laden() is given an id but no store, so the store under test must be the installed one
        // before a test loads a copy.
        ProfileManager::install(&m_store);
        put(u"profiles.json"_s, store({profil("a", "Anna"), profil("b", "Ben")}, "a"));
    }
    // m_store ends with the fixture, so the installed pointer must not stay behind for the next
    // test.
    void TearDown() override { ProfileManager::install(nullptr); }

    // Waits for queued file work only. The clock stands still, so an armed write timer does not
    // fire here.
    void drain() { QCoro::waitFor(queuedFileWorkDone()); }
    /// Lets the store's write timer fire and waits for the write.
    void schreiben()
    {
        m_scheduler.advanceMs(kEinstellungenVerzugMs);
        drain();
    }
    Json daten(const char *id) const { return json(u"profile_%1.json"_s.arg(QLatin1String(id))); }
    static ProfilEinstellungen laden(const QString &id) { return QCoro::waitFor(ProfilEinstellungen::laden(id)); }
    // A country with an empty list is inserted as well, so an expectation can name an entry such
    // as "en" without leagues.
    static SportLigen ligen(std::initializer_list<std::pair<QString, QStringList>> eintraege)
    {
        SportLigen out;
        for (const auto &[land, liste] : eintraege)
            out.insert(land, liste);
        return out;
    }
};

TEST_F(ProfilEinstellungenTest, TheActiveProfileSavesThroughTheStoreWithOneStampAndKeepsAnUnsetMode)
{
    // The mode already has stamp 5, and "x" is a stamp of no known setting. Both must come through
    // the save unchanged.
    put(u"profile_a.json"_s,
        R"({"sportTickerModus":"verein","bereichsleiste":[3,1],"settingsAt":{"sportTickerModus":5,"x":1}})");
    init();
    ProfilEinstellungen e = laden(u"a"_s);
    EXPECT_TRUE(e.aktiv);
    EXPECT_EQ(e.sportTickerModus, u"verein"_s);
    EXPECT_EQ(e.bereichsleiste, (QList<int>{3, 1}));

    // The revisions are read before the save because only their growth counts: several sport
    // fields change below, yet the sport revision may rise by just one.
    const int sport = m_store.sportRevision.value();
    const int leiste = m_store.leisteRevision.value();
    e.sportSportarten = {u"fussball"_s};
    e.sportLigen = ligen({{u"de"_s, {u"bl"_s}}});
    e.sportVereine = {u"Union"_s};
    e.sportTickerTore = false;
    // An empty optional means "no mode given", not "clear the mode". The store then leaves both
    // the value and its stamp alone.
    e.sportTickerModus.reset();
    e.bereichsleiste = {2};
    QCoro::waitFor(e.speichern());
    // Taken before schreiben() moves the clock: the stamps belong to the moment of the save, not
    // to the write three seconds later.
    const std::string t = std::to_string(now());
    EXPECT_EQ(m_store.sportRevision.value(), sport + 1);
    EXPECT_EQ(m_store.leisteRevision.value(), leiste + 1);
    EXPECT_EQ(m_store.sportSportarten(), QStringList{"fussball"});
    EXPECT_EQ(m_store.sportLigen(), e.sportLigen);
    EXPECT_FALSE(m_store.sportTickerTore());
    EXPECT_EQ(m_store.sportTickerModus(), u"verein"_s) << "no mode given keeps the stored one";

    schreiben();
    const Json d = daten("a");
    // The text comparison also fixes the order: stamps already in the file keep their places and
    // new ones are appended behind them.
    EXPECT_EQ(d["settingsAt"].dump(), R"({"sportTickerModus":5,"x":1,"sportSportarten":)" + t + R"(,"sportLigen":)" +
                                          t + R"(,"sportVereine":)" + t + R"(,"sportTickerTore":)" + t +
                                          R"(,"bereichsleiste":)" + t + "}");
    EXPECT_EQ(d["sportTickerModus"], "verein");
    EXPECT_EQ(d["bereichsleiste"].dump(), "[2]");
    EXPECT_EQ(m_sync.uploads, 1);

    // Moves the clock on so that the second save's stamps differ from the first: with the 3000 ms
    // of schreiben(), zweite is t + 4000.
    m_scheduler.advanceMs(1'000);
    QCoro::waitFor(m_store.saveSportAuswahl({}, {}, {}, true, u"alle"_s));
    const qint64 zweite = now();
    EXPECT_EQ(m_store.sportTickerModus(), u"alle"_s);
    schreiben();
    EXPECT_EQ(daten("a")["settingsAt"]["sportTickerModus"], zweite) << "a given mode is stamped with the others";
    EXPECT_EQ(daten("a")["settingsAt"]["sportTickerTore"], zweite);
}

TEST_F(ProfilEinstellungenTest, AnotherProfileIsReadByTheReadingRules)
{
    // Mixes good and bad values within one key. A bad element is dropped on its own, while a value
    // of the wrong type as a whole reads as the default.
    put(u"profile_b.json"_s,
        R"({"sportSportarten":["tennis","",3],"sportLigen":{"de":["bl",""],"en":"pl","at":null},)"
        R"("sportVereine":"Union","sportTickerTore":null,"sportTickerModus":null,"bereichsleiste":[4,"2",1.5,0]})");
    init();
    const ProfilEinstellungen e = laden(u"b"_s);
    EXPECT_FALSE(e.aktiv);
    EXPECT_EQ(e.id, u"b"_s);
    EXPECT_EQ(e.sportSportarten, QStringList{"tennis"});
    // The countries "en" and "at" stay as keys with empty lists, although their values are a text
    // and null.
    EXPECT_EQ(e.sportLigen, ligen({{u"de"_s, {u"bl"_s}}, {u"en"_s, {}}, {u"at"_s, {}}}));
    EXPECT_TRUE(e.sportVereine.isEmpty());
    EXPECT_TRUE(e.sportTickerTore) << "null counts as absent";
    EXPECT_FALSE(e.sportTickerModus);
    // Only whole numbers are taken: "2" is a text and 1.5 a fraction, while 0 is a valid entry and
    // not a sign of absence.
    EXPECT_EQ(e.bereichsleiste, (QList<int>{4, 0}));
}

TEST_F(ProfilEinstellungenTest, QuickSavesOfAnotherProfileLeaveTheLastValuesAndEveryOtherKey)
{
    // Holds keys that the settings do not own ("favorites", "neu") and a stamp that is not a
    // number ("kaputt"). The keys must survive the save, the broken stamp does not.
    const QByteArray vorher =
        R"({"favorites":{"live":[7]},"sportTickerModus":"verein","settingsAt":{"favorites":3,"sportTickerModus":4,"kaputt":"x"},"neu":[1]})";
    put(u"profile_b.json"_s, vorher);
    init();
    const QByteArray anna = get(u"profile_a.json"_s);
    auto e = std::make_unique<ProfilEinstellungen>(laden(u"b"_s));
    EXPECT_EQ(e->sportTickerModus, u"verein"_s);

    // The tasks are collected without waiting, so the three saves overlap and have to be carried
    // out in the order of their calls.
    std::vector<QCoro::Task<>> saves;
    for (const char *sport : {"fussball", "tennis", "darts"}) {
        e->sportSportarten = {QString::fromLatin1(sport)};
        e->sportTickerModus.reset();
        saves.push_back(e->speichern());
    }
    // The copy is destroyed while saves may still be under way, so a running save must not reach
    // back into the object it was called on.
    e.reset();
    for (QCoro::Task<> &save : saves)
        QCoro::waitFor(std::move(save));

    const Json d = daten("b");
    // Three saves within one millisecond: each is stamped one after the one it replaces.
    const std::string t = std::to_string(now() + 2);
    // The unset mode is written as null here and keeps its old stamp 4, unlike in the active
    // profile, where the stored mode stays. Keys the file did not have follow after "neu".
    EXPECT_EQ(d.dump(), R"({"favorites":{"live":[7]},"sportTickerModus":null,"settingsAt":{"favorites":3,)"
                        R"("sportTickerModus":4,"sportSportarten":)" +
                            t + R"(,"sportLigen":)" + t + R"(,"sportVereine":)" + t + R"(,"sportTickerTore":)" + t +
                            R"(,"bereichsleiste":)" + t +
                            R"(},"neu":[1],"sportSportarten":["darts"],"sportLigen":{},"sportVereine":[],)"
                            R"("sportTickerTore":true,"bereichsleiste":[]})");
    // Each save writes for itself; they are not gathered into one write as the store's timer would
    // do.
    EXPECT_EQ(m_sync.uploads, 3);
    EXPECT_EQ(get(u"profile_a.json"_s), anna);
    EXPECT_TRUE(m_store.sportSportarten().isEmpty()) << "the active profile is untouched";
}

TEST_F(ProfilEinstellungenTest, AMissingOrDamagedFileLoadsAsDefaultsAndItsSaveKeepsNothingOfIt)
{
    const struct
    {
        const char *name;
        std::optional<QByteArray> inhalt;
    } faelle[] = {
        {"missing", std::nullopt},
        {"invalid JSON", R"({"favorites":{"live":[7]})"},
        {"not an object", R"([{"favorites":{"live":[7]}}])"},
        {"not UTF-8", "{\"x\":\"\xff\"}"},
    };
    init();
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.name);
        // The save of the case before left a valid profile_b.json, which the "missing" case would
        // otherwise load.
        QFile::remove(file(u"profile_b.json"_s));
        if (f.inhalt)
            put(u"profile_b.json"_s, *f.inhalt);
        ProfilEinstellungen e = laden(u"b"_s);
        EXPECT_TRUE(e.sportSportarten.isEmpty());
        EXPECT_TRUE(e.sportTickerTore);
        e.sportTickerModus = u"alle"_s;
        QCoro::waitFor(e.speichern());
        const Json d = daten("b");
        EXPECT_EQ(d["sportTickerModus"], "alle");
        EXPECT_EQ(d["settingsAt"]["sportTickerModus"], now());
        // Seven keys are the six settings and settingsAt. An eighth would be something carried
        // over from the damaged file, such as its favorites.
        EXPECT_EQ(d.size(), 7U) << d.dump();
    }
}

TEST_F(ProfilEinstellungenTest, ASwitchBetweenLoadingAndSavingWritesTheCopyIntoItsOwnProfile)
{
    put(u"profile_b.json"_s, R"({"sportVereine":["Union"]})");
    init();
    // Leaves a change waiting for the timer, so the switch below has something of Anna's to write
    // before her copy is saved.
    m_store.toggleFavorite(5);
    ProfilEinstellungen anna = laden(u"a"_s);
    ProfilEinstellungen ben = laden(u"b"_s);
    EXPECT_TRUE(anna.aktiv);
    EXPECT_FALSE(ben.aktiv);

    QCoro::waitFor(m_store.switchTo(u"b"_s));
    // anna.aktiv was true at the load, but Anna is no longer active. The path is chosen at the
    // save, so this goes into her file and not into Ben's store data.
    anna.sportVereine = {u"Hertha"_s};
    QCoro::waitFor(anna.speichern());
    EXPECT_EQ(daten("a")["sportVereine"].dump(), R"(["Hertha"])");
    EXPECT_EQ(daten("a")["favorites"]["live"].dump(), "[5]") << "the keys the store wrote survive";
    EXPECT_EQ(m_store.sportVereine(), QStringList{"Union"}) << "Ben's picks stay his";

    // Read after the switch, so that the expected + 1 counts Ben's save alone.
    const int sport = m_store.sportRevision.value();
    ben.sportVereine = {u"Union"_s, u"Bayern"_s};
    QCoro::waitFor(ben.speichern());
    EXPECT_EQ(m_store.sportVereine(), (QStringList{"Union", "Bayern"})) << "Ben is active now: through the store";
    EXPECT_EQ(m_store.sportRevision.value(), sport + 1);

    // Loads Anna's file again, which shows that the direct write is what the store finds later.
    QCoro::waitFor(m_store.switchTo(u"a"_s));
    EXPECT_EQ(m_store.sportVereine(), QStringList{"Hertha"});
}

TEST_F(ProfilEinstellungenTest, ALeagueMoveOfAnotherProfileRaisesOnlyItsStampByOne)
{
    // The new stamp is the old one plus one, not the current time: 41 becomes 42, and a missing
    // stamp counts as 0 and becomes 1.
    const struct
    {
        const char *name;
        QByteArray datei;
        std::string stempel;
    } faelle[] = {
        {"stamped",
         R"({"sportLigen":{"de":["bl2"]},"sportVereine":["Union"],"settingsAt":{"sportLigen":41,"sportVereine":7}})",
         R"({"sportLigen":42,"sportVereine":7})"},
        {"never stamped", R"({"sportLigen":{"de":["bl2"]},"sportVereine":["Union"],"settingsAt":{"sportVereine":7}})",
         R"({"sportVereine":7,"sportLigen":1})"},
    };
    init();
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.name);
        put(u"profile_b.json"_s, f.datei);
        ProfilEinstellungen e = laden(u"b"_s);
        // Changed in the copy but never saved. The league move must not carry it into the file
        // along with the leagues.
        e.sportVereine = {u"Ungespeichert"_s};
        const SportLigen neu = ligen({{u"de"_s, {u"2bl"_s}}});
        QCoro::waitFor(e.ligenNachziehen(neu));
        EXPECT_EQ(e.sportLigen, neu);
        const Json d = daten("b");
        EXPECT_EQ(d["settingsAt"].dump(), f.stempel);
        EXPECT_EQ(d["sportLigen"].dump(), R"({"de":["2bl"]})");
        EXPECT_EQ(d["sportVereine"].dump(), R"(["Union"])") << "only the leagues are stored";
    }

    // The same rule on the active path: Anna's file was changed behind the store, so it has to be
    // reloaded first, and the result reaches the disk only after schreiben().
    put(u"profile_a.json"_s, R"({"settingsAt":{"sportVereine":7}})");
    QCoro::waitFor(m_store.reload());
    ProfilEinstellungen anna = laden(u"a"_s);
    QCoro::waitFor(anna.ligenNachziehen(ligen({{u"en"_s, {}}})));
    schreiben();
    EXPECT_EQ(daten("a")["settingsAt"].dump(), R"({"sportVereine":7,"sportLigen":1})");
    EXPECT_EQ(daten("a")["sportLigen"].dump(), R"({"en":[]})");
}

} // namespace
