/*
 * Runs a ProfileManager against real files in a temporary folder. The tests write store text by
 * hand, load it with init or reload, call the store, and compare what it holds in memory with the
 * JSON left on disk and the pushes counted by the sync. Store text put on disk takes effect at the
 * next load. The clock stands still until a test advances it, so stamps and ids can be compared
 * with now() exactly. AppSettings, CategoryOrderStore and LocaleController are shared by the
 * process, so revisions are compared with a value read earlier and changed settings are put back.
 */
#include "core/config/app_settings.h"
#include "core/config/category_order_store.h"
#include "core/config/locale_controller.h"
#include "profile_store_fixture.h"

#include "core/utils/safe_file.h"
#include "support/held_file_worker.h"

using namespace tolvek;
using namespace Qt::StringLiterals;
using namespace tolvek::test;

namespace {

// A day in the clock's unit, 24 * 60 * 60 * 1000 ms.
constexpr qint64 kTagMs = 86'400'000;

TEST_F(ProfileStoreTest, AFirstStartMakesOnePlaceholderWritesBothFilesAndPushesOnce)
{
    // Before a load activeId() answers a fixed text while active() has an empty id, so a non-empty
    // active id does not prove that a profile exists.
    EXPECT_EQ(m_store.activeId(), u"default"_s) << "before the first load";
    EXPECT_TRUE(m_store.active().id.isEmpty());
    init();
    ASSERT_EQ(m_store.profiles().size(), 1);
    const Profile p = m_store.active();
    EXPECT_EQ(p.name, u"Standard"_s);
    EXPECT_TRUE(p.isAuto);
    // Stamp 0 marks a profile nobody has edited; an edit saved through saveProfiles(p) takes the
    // clock's time instead.
    EXPECT_EQ(p.updatedAtMs, 0);
    // The id is the letter p followed by the clock's milliseconds in base 36; a clock at 36 would
    // give "p10". The check holds because the fake clock has not moved since init.
    EXPECT_EQ(p.id, u"p"_s + QString::number(now(), 36));
    EXPECT_EQ(m_store.activeId(), p.id);
    EXPECT_FALSE(m_store.profilesUnlesbar());
    const QByteArray text = get(u"profiles.json"_s);
    EXPECT_EQ(text, get(u"profiles.bak.json"_s));
    EXPECT_EQ(json(u"profiles.json"_s)["active"], p.id.toStdString());
    EXPECT_EQ(m_sync.pushes, 1) << "the push waits for the end of init";
    EXPECT_EQ(m_store.supportDir(), m_root.supportFile({}).chopped(1));
}

TEST_F(ProfileStoreTest, ADamagedStoreFileIsRestoredFromTheBackup)
{
    // Only the backup is usable here: the main file breaks off inside its list.
    const QByteArray backup = store({profil("a", "Anna"), profil("b", "Ben")}, "b");
    put(u"profiles.json"_s, "{\"profiles\":[");
    put(u"profiles.bak.json"_s, backup);
    init();
    EXPECT_EQ(names(), (QStringList{"Anna", "Ben"}));
    EXPECT_EQ(m_store.activeId(), u"b"_s);
    EXPECT_FALSE(m_store.profilesUnlesbar());
    // The hand-made text lacks keys that a profile always writes, such as isKids. Equal bytes
    // therefore mean that the backup's text was copied back, not written anew from the loaded
    // objects.
    EXPECT_EQ(get(u"profiles.json"_s), backup) << "restored from the backup";
    EXPECT_EQ(json(u"profiles.bak.json"_s)["profiles"].size(), 2U);
    EXPECT_EQ(m_sync.pushes, 0) << "a restored store is not a change";
}

TEST_F(ProfileStoreTest, AnUnreadableStoreRunsInMemoryAndLeavesTheFilesAlone)
{
    // One wrongly typed value fails the whole file, so Anna is not kept in the second case. The
    // third is valid JSON, but its key is "profile" and not "profiles".
    const struct
    {
        const char *name;
        QByteArray main;
    } faelle[] = {
        {"invalid JSON", "{\"profiles\":["},
        {"a text where the stamp belongs", store({profil("a", "Anna", R"(,"at":"5")")}, "a")},
        {"no profile list", R"({"profile":[]})"},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.name);
        put(u"profiles.json"_s, f.main);
        // With a readable backup the store would restore from it; only without one does it fall
        // back to memory.
        QFile::remove(file(u"profiles.bak.json"_s));
        const int pushes = m_sync.pushes;
        // The same store goes through all rounds. The name "Neu" set in one round must give way to
        // a fresh "Standard" in the next, which shows that a failed load drops the earlier
        // in-memory profiles.
        QCoro::waitFor(m_store.reload());
        EXPECT_TRUE(m_store.profilesUnlesbar());
        EXPECT_EQ(names(), QStringList{"Standard"});
        const std::shared_ptr<Profile> p = m_store.liveProfile(m_store.activeId());
        ASSERT_TRUE(p);
        p->name = u"Neu"_s;
        // The save answers true although nothing reaches the disk, so its result does not tell a
        // caller that the change lives in memory only; profilesUnlesbar() does.
        EXPECT_TRUE(QCoro::waitFor(m_store.saveProfiles(p)));
        EXPECT_EQ(get(u"profiles.json"_s), f.main) << "never overwritten";
        EXPECT_FALSE(exists(u"profiles.bak.json"_s));
        EXPECT_EQ(m_sync.pushes, pushes);
    }
}

TEST_F(ProfileStoreTest, SkipsEntriesWithoutNameOrWithAnUnsafeIdAndKeepsTombstonesApart)
{
    // Three of the six entries survive: a, b and the tombstone t. The others have no name, an id
    // unfit for a file name, or are no object at all.
    put(u"profiles.json"_s, store({profil("a", "Anna"), R"({"id":"n"})", profil("../x", "Weg"), "7",
                                   profil("t", "Tot", R"(,"del":true)"), profil("b", "Ben")},
                                  "zz"));
    init();
    EXPECT_EQ(names(), (QStringList{"Anna", "Ben"}));
    ASSERT_EQ(m_store.tombstones().size(), 1);
    EXPECT_EQ(m_store.deletedIds(), QSet<QString>{"t"});
    EXPECT_EQ(m_store.activeId(), u"a"_s) << "an unknown active id falls to the first profile";
    // The id becomes part of a file name, so one that could lead out of the folder gets an empty
    // path.
    EXPECT_TRUE(m_store.datenDatei(u"../x"_s).isEmpty());
    EXPECT_EQ(m_store.datenDatei(u"a"_s), file(u"profile_a.json"_s));
    const Json written = json(u"profiles.bak.json"_s);
    ASSERT_EQ(written["profiles"].size(), 3U) << "the backup holds what was read";
    // In the input t stands before b; written back, the order is a, b, t.
    EXPECT_EQ(written["profiles"][2]["id"], "t") << "tombstones after the live profiles";
}

TEST_F(ProfileStoreTest, TombstonesOlderThanNinetyDaysGoAndUnstampedOnesStay)
{
    // The two ages lie one day on either side of the limit: 91 days must go, 89 must stay.
    const QByteArray alt = ",\"del\":true,\"at\":" + QByteArray::number(now() - 91 * kTagMs);
    const QByteArray jung = ",\"del\":true,\"at\":" + QByteArray::number(now() - 89 * kTagMs);
    put(u"profiles.json"_s, store({profil("a", "Anna"), profil("alt", "Alt", alt.constData()),
                                   profil("jung", "Jung", jung.constData()), profil("null", "Null", R"(,"del":true)")},
                                  "a"));
    init();
    // The entry "null" has no stamp and reads as 0. Taken as a time, that would be 1970, so the
    // age check has to leave 0 out or an undated deletion would be forgotten.
    EXPECT_EQ(m_store.deletedIds(), (QSet<QString>{"jung", "null"}));
}

TEST_F(ProfileStoreTest, CreateNamesBlankProfilesByCountAndAnswersAnExistingName)
{
    put(u"profiles.json"_s, store({profil("a", "Anna"), profil("b", " Standard "), profil("c", "Cem")}, "a"));
    init();
    const QByteArray vorher = get(u"profiles.json"_s);
    // Names are compared without outer spaces and without regard to case, so "STANDARD" meets "
    // Standard ". The kids flag of the call applies to a new profile only; the one found keeps its
    // own.
    const std::shared_ptr<Profile> gleich = QCoro::waitFor(m_store.createProfile(u"STANDARD"_s, true));
    EXPECT_EQ(gleich, m_store.liveProfile(u"b"_s));
    EXPECT_FALSE(gleich->isKids);
    EXPECT_EQ(get(u"profiles.json"_s), vorher) << "nothing changes";

    const std::shared_ptr<Profile> neu = QCoro::waitFor(m_store.createProfile(u"  "_s, true));
    // Three profiles exist, so the blank name becomes number 3 + 1.
    EXPECT_EQ(neu->name, u"Profil 4"_s);
    EXPECT_TRUE(neu->isKids);
    EXPECT_EQ(neu->id, QString::number(now(), 36));
    // The clock has not moved since the last creation, so an id taken from the time alone would
    // repeat. Ids also name the data files, and two profiles with one id would share theirs.
    const std::shared_ptr<Profile> zweiter = QCoro::waitFor(m_store.createProfile(u"Dana"_s, false));
    EXPECT_NE(zweiter->id, neu->id) << "two profiles made in one millisecond";
    EXPECT_EQ(m_store.activeId(), u"a"_s) << "a new profile does not become active";
    EXPECT_EQ(json(u"profiles.json"_s)["profiles"].size(), 5U);
    // One push for each new profile; neither the load nor the name that already existed adds one.
    EXPECT_EQ(m_sync.pushes, 2);
}

TEST_F(ProfileStoreTest, SavingAChangedProfileStampsExactlyTheChangedFields)
{
    // The old stamp on lang is there to be left alone: a save that stamped every field would
    // replace the 3.
    put(u"profiles.json"_s, store({profil("a", "Anna", R"(,"auto":true,"at":3,"fAt":{"lang":3})")}, "a"));
    init();
    const std::shared_ptr<Profile> p = m_store.liveProfile(u"a"_s);
    p->name = u"Anne"_s;
    p->pin = u"1234"_s;
    m_scheduler.advanceMs(50);
    // The caller does not say what it changed, so the store finds name and pin by comparing the
    // profile with its earlier state. Their stamps are appended after the one for lang.
    ASSERT_TRUE(QCoro::waitFor(m_store.saveProfiles(p)));
    EXPECT_EQ(p->updatedAtMs, now());
    EXPECT_FALSE(p->isAuto);
    const Json saved = json(u"profiles.json"_s)["profiles"][0];
    EXPECT_EQ(saved["fAt"].dump(),
              "{\"lang\":3,\"name\":" + std::to_string(now()) + ",\"pin\":" + std::to_string(now()) + "}");
    EXPECT_EQ(saved["at"], now());
    EXPECT_FALSE(saved.contains("auto"));

    // Nothing is edited before this save. The profile's own stamp moves, but the field stamps must
    // not, which needs a comparison state that moves on with each save; against the loaded state,
    // name and pin would count as changed again.
    m_scheduler.advanceMs(50);
    ASSERT_TRUE(QCoro::waitFor(m_store.saveProfiles(p)));
    EXPECT_EQ(p->updatedAtMs, now()) << "a save with `changed` always stamps the profile";
    EXPECT_EQ(json(u"profiles.json"_s)["profiles"][0]["fAt"], saved["fAt"]) << "no field changed since";

    p->accent = u"ember"_s;
    const qint64 vorher = p->updatedAtMs;
    m_scheduler.advanceMs(50);
    // Without a profile the list is written as it stands, so even the changed accent gets no
    // stamp.
    ASSERT_TRUE(QCoro::waitFor(m_store.saveProfiles()));
    EXPECT_EQ(p->updatedAtMs, vorher) << "without `changed` nothing is stamped";
}

TEST_F(ProfileStoreTest, DeletingKeepsTheLastProfileAndMovesAwayFromTheActiveOne)
{
    put(u"profiles.json"_s, store({profil("a", "Anna")}, "a"));
    init();
    // Deleting the only profile is refused quietly: the task finishes and the list stays as it
    // was.
    QCoro::waitFor(m_store.deleteProfile(u"a"_s));
    EXPECT_EQ(names(), QStringList{"Anna"}) << "the only profile stays";

    put(u"profiles.json"_s, store({profil("a", "Anna"), profil("b", "Ben", R"(,"auto":true)")}, "b"));
    put(u"profile_b.json"_s, R"({"favorites":{"live":[1]}})");
    put(u"category_order_b.json"_s, "{}");
    put(u"category_order_b.json.bak"_s, "{}");
    QCoro::waitFor(m_store.reload());
    // Both counters are read after the reload, so the differences below belong to the deletion
    // alone.
    const int revision = AppSettings::instance().revision.value();
    const int leiste = m_store.leisteRevision.value();
    m_scheduler.advanceMs(10);
    QCoro::waitFor(m_store.deleteProfile(u"b"_s));
    EXPECT_EQ(names(), QStringList{"Anna"});
    EXPECT_EQ(m_store.activeId(), u"a"_s);
    ASSERT_EQ(m_store.tombstones().size(), 1);
    // The tombstone carries the time of the deletion and is no longer a placeholder, although b
    // was one when it was loaded.
    const Profile tot = m_store.tombstones().first();
    EXPECT_TRUE(tot.deleted);
    EXPECT_FALSE(tot.isAuto);
    EXPECT_EQ(tot.updatedAtMs, now());
    // The profile's own files, the backup of its category order included, are gone by the time the
    // task finishes.
    for (const char *name : {"profile_b.json", "category_order_b.json", "category_order_b.json.bak"})
        EXPECT_FALSE(exists(QString::fromLatin1(name))) << name;
    const Json saved = json(u"profiles.json"_s);
    EXPECT_EQ(saved["active"], "a");
    EXPECT_EQ(saved["profiles"][1]["del"], true);
    EXPECT_EQ(AppSettings::instance().revision.value(), revision + 1) << "the switch rebuilds the interface";
    EXPECT_EQ(m_store.leisteRevision.value(), leiste + 1);
}

TEST_F(ProfileStoreTest, ASwitchWritesTheStoreLoadsTheCategoryOrderAndTakesTheProfilesLook)
{
    AppSettings &settings = AppSettings::instance();
    // These settings outlive the test and are put back at its end. The body uses EXPECT only,
    // because a failing ASSERT would return before that point.
    const QString accent = settings.accent, sprache = settings.appLanguage;
    settings.accent = u"amber"_s;
    // Anna has no language of her own, so with this setting empty too the switch back to her must
    // leave an empty choice.
    settings.appLanguage.clear();
    put(u"profiles.json"_s,
        store({profil("a", "Anna"), profil("b", "Ben", R"(,"accent":"lagoon","lang":"fr","glass":"aus")")}, "a"));
    // The file belongs to b, so the hidden category 3 can appear only after the switch has loaded
    // it.
    put(u"category_order_b.json"_s, R"({"sections":{"live":{"order":["9"],"hidden":["3"],"at":1}}})");
    init();
    EXPECT_EQ(m_store.effectiveAccent(), u"amber"_s) << "Anna follows the installation";
    EXPECT_EQ(m_store.glassChoice(), QString());

    const int pushes = m_sync.pushes;
    QCoro::waitFor(m_store.switchTo(u"b"_s));
    EXPECT_EQ(m_store.activeId(), u"b"_s);
    EXPECT_EQ(json(u"profiles.json"_s)["active"], "b");
    // Exactly one push, although the switch also changes the category order, accent, glass and
    // language.
    EXPECT_EQ(m_sync.pushes, pushes + 1);
    EXPECT_EQ(CategoryOrderStore::instance().hiddenFor(u"live"_s), QSet<QString>{"3"});
    EXPECT_EQ(m_store.effectiveAccent(), u"lagoon"_s);
    EXPECT_EQ(m_store.glassChoice(), u"aus"_s);
    EXPECT_FALSE(m_store.effectiveGlass());
    EXPECT_EQ(LocaleController::instance().choice(), u"fr"_s);

    QCoro::waitFor(m_store.switchTo(u"b"_s));
    QCoro::waitFor(m_store.switchTo(u"zz"_s));
    EXPECT_EQ(m_sync.pushes, pushes + 1) << "the active id and an unknown one do nothing";

    QCoro::waitFor(m_store.switchTo(u"a"_s));
    EXPECT_TRUE(LocaleController::instance().choice().isEmpty()) << "no language follows the system";
    settings.accent = accent;
    settings.appLanguage = sprache;
}

TEST_F(ProfileStoreTest, ALookChangeStampsTheProfileButNoFieldAndKeepsThePlaceholder)
{
    put(u"profiles.json"_s, store({profil("a", "Anna", R"(,"auto":true)"), profil("b", "Ben")}, "a"));
    put(u"profile_a.json"_s, R"({"favorites":{"live":[1]}})");
    init();
    const int revision = AppSettings::instance().revision.value();
    m_scheduler.advanceMs(20);
    // Unlike saveProfiles(p), this path stamps the profile as a whole, adds no field stamps and
    // leaves a placeholder a placeholder. The interface revision moves only when the active
    // profile is edited.
    ASSERT_TRUE(QCoro::waitFor(m_store.saveProfileLook(u"b"_s, {.optik = u"kacheln"_s, .startStunden = 6})));
    EXPECT_EQ(AppSettings::instance().revision.value(), revision) << "not the active profile";
    ASSERT_TRUE(QCoro::waitFor(m_store.saveProfileLook(u"zz"_s, {.accent = u"nova"_s})));
    EXPECT_EQ(AppSettings::instance().revision.value(), revision + 1) << "an unknown id edits the active profile";
    EXPECT_EQ(m_store.effectiveAccent(), u"nova"_s);

    const Json saved = json(u"profiles.json"_s)["profiles"];
    EXPECT_EQ(saved[0]["accent"], "nova");
    EXPECT_EQ(saved[0]["auto"], true);
    EXPECT_EQ(saved[0]["at"], now());
    EXPECT_FALSE(saved[0].contains("fAt"));
    EXPECT_EQ(saved[1]["optik"], "kacheln");
    EXPECT_EQ(saved[1]["startH"], 6);
    EXPECT_EQ(m_store.liveProfile(u"b"_s)->optik, u"kacheln"_s);
}

TEST_F(ProfileStoreTest, AReloadUpdatesTheLiveObjectsInPlaceAndDetachesVanishedOnes)
{
    put(u"profiles.json"_s, store({profil("a", "Anna"), profil("b", "Ben")}, "a"));
    init();
    // The test keeps these pointers across the reload, as other holders may. Anna's object must
    // take the new values, while Ben's stays alive through the pointer here but can no longer be
    // found in the store.
    const std::shared_ptr<Profile> anna = m_store.liveProfile(u"a"_s);
    const std::shared_ptr<Profile> ben = m_store.liveProfile(u"b"_s);

    put(u"profiles.json"_s, store({profil("c", "Cem"), profil("a", "Anne", R"(,"isKids":true)")}, "c"));
    QCoro::waitFor(m_store.reload());
    EXPECT_EQ(names(), (QStringList{"Cem", "Anne"}));
    EXPECT_EQ(m_store.liveProfile(u"a"_s), anna) << "the same object";
    EXPECT_EQ(anna->name, u"Anne"_s);
    EXPECT_TRUE(anna->isKids);
    EXPECT_EQ(ben->name, u"Ben"_s) << "a vanished profile stays as it was";
    EXPECT_FALSE(m_store.liveProfile(u"b"_s));
    EXPECT_EQ(m_store.activeId(), u"c"_s);
}

TEST_F(ProfileStoreTest, AReloadWaitsForTheRunningInit)
{
    put(u"profiles.json"_s, store({profil("a", "Anna")}, "a"));
    // File work runs in the order it was queued: a reload that did not wait would read before the new text lands.
    QCoro::Task<> erst = m_store.init();
    // A coroutine runs up to its first wait when it is called, so all three are under way before
    // the event loop turns. The order has to be init's read, the write of Ben, then the reload's
    // read. The fixture's init() would not do here, because it returns only when loading is over.
    QCoro::Task<> dann = m_store.reload();
    QCoro::Task<bool> neu =
        writeSafe(file(u"profiles.json"_s), QString::fromUtf8(store({profil("b", "Ben")}, "b")), QString());
    QCoro::waitFor(std::move(erst));
    QCoro::waitFor(std::move(dann));
    EXPECT_TRUE(QCoro::waitFor(std::move(neu)));
    EXPECT_EQ(names(), QStringList{"Ben"});
}

// A favourite ticked moments before a reload (the write timer has not run yet) is written before the store reads.
TEST_F(ProfileStoreTest, AReloadWritesPendingDataFirst)
{
    put(u"profiles.json"_s, store({profil("a", "Anna")}, "a"));
    init();
    m_store.toggleFavorite(42);
    // The clock is not advanced, so the write timer cannot fire; the 42 can reach the file only
    // through the reload itself.
    QCoro::waitFor(m_store.reload());
    EXPECT_TRUE(m_store.isFavorite(42));
    EXPECT_EQ(json(u"profile_a.json"_s)["favorites"]["live"].dump(), "[42]");
}

// The display goes while a write of the profile's data waits for its turn on the file workers, and the event loop
// that would let it finish never runs again: the changes made since go to the file workers at once, behind it, and
// the file ends with them.
TEST_F(ProfileStoreTest, TheLastSavesGoBehindAWriteUnderWayWithoutTheEventLoop)
{
    put(u"profiles.json"_s, store({profil("a", "Anna")}, "a"));
    init();
    m_store.toggleFavorite(41);
    HeldFileWorker gehalten;
    // Three seconds is the delay of the data write. It fires with 41 alone and queues behind the
    // held worker.
    m_scheduler.advanceMs(3'000);
    m_store.toggleFavorite(42);
    // This has to queue its write before it returns. Had it waited for the earlier one through the
    // event loop, 42 would be lost.
    m_store.datenVorDemEndeSchreiben();
    gehalten.release();
    // Waits in real time without turning the event loop, which QCoro::waitFor would do and so hide
    // a save that depends on it.
    ASSERT_TRUE(queuedFileWorkDoneWithin(std::chrono::seconds(30)));
    EXPECT_EQ(json(u"profile_a.json"_s)["favorites"]["live"].dump(), "[41,42]");
}

// A box whose clock stands in the past (1970 until network time arrives) stamps each edit one after the stamp it
// replaces, so that the edit still wins every merge; the file format stays as it is.
TEST_F(ProfileStoreTest, AnEditIsNeverStampedBeforeTheStampItReplaces)
{
    constexpr qint64 kSpaeter = 1'800'000'000'000;
    // The stored stamps must lie ahead of the clock; otherwise an edit would take now() and the
    // expected values would not hold.
    ASSERT_LT(now(), kSpaeter);
    const QByteArray at = QByteArray::number(kSpaeter);
    put(u"profiles.json"_s, store({profil("a", "Anna", ",\"at\":" + at + R"(,"fAt":{"name":)" + at + "}"),
                                   profil("b", "Ben", ",\"at\":" + at)},
                                  "a"));
    put(u"profile_a.json"_s, R"({"favorites":{"live":[7]},"favoritesAt":{"live":{"7":)" + at +
                                 R"(}},"movies":{"5":{"pos":1,"dur":9,"at":)" + at +
                                 R"(}},"settingsAt":{"vodSortIndex":)" + at + R"(},"prefsAt":)" + at + "}");
    init();

    std::shared_ptr<Profile> anna = m_store.liveProfile(u"a"_s);
    anna->name = u"Anne"_s;
    QCoro::waitFor(m_store.saveProfiles(anna));
    // The clock is behind the stored 1'800'000'000'000, so the edit gets 1'800'000'000'001, for
    // the profile as well as for the changed field.
    EXPECT_EQ(anna->updatedAtMs, kSpaeter + 1);
    EXPECT_EQ(*anna->fAt.find(u"name"_s), kSpaeter + 1);

    m_store.toggleFavorite(7);
    QCoro::waitFor(
        m_store.saveMovieProgress(5, std::chrono::milliseconds(2), std::chrono::milliseconds(9), u"F"_s, {}));
    m_store.saveUiPrefs({.vodSort = 2});
    QCoro::waitFor(m_store.jetztSichern());
    const Json data = json(u"profile_a.json"_s);
    // Removing the favourite empties the list but keeps its stamp, so the removal itself stays
    // dated.
    EXPECT_EQ(data["favoritesAt"]["live"]["7"], kSpaeter + 1);
    EXPECT_EQ(data["favorites"]["live"].dump(), "[]");
    EXPECT_EQ(data["movies"]["5"]["at"], kSpaeter + 1);
    EXPECT_EQ(data["settingsAt"]["vodSortIndex"], kSpaeter + 1);
    EXPECT_EQ(data["prefsAt"], kSpaeter + 1);

    // A deletion follows the same rule: the tombstone is stamped one after Ben's last stamp.
    QCoro::waitFor(m_store.deleteProfile(u"b"_s));
    ASSERT_EQ(m_store.tombstones().size(), 1);
    EXPECT_EQ(m_store.tombstones().first().updatedAtMs, kSpaeter + 1);
}

} // namespace
