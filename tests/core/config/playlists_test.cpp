/*
 * Checks how AppSettings keeps several accesses, called lines, and moves between them. A line is a
 * set of text fields in playlists; the active one is mirrored in members such as xtreamHost,
 * xtreamHosts and m3uUrl, and its addresses in the AdressWahl singleton, so many tests compare
 * these copies. Calling loaded() again stands for a restart, because it builds settings from the
 * file, while stored() shows the JSON on disk and put() prepares it. Tables of cases call
 * removeFiles() after each round, so that no line is carried into the next.
 */
#include "core/config/app_settings.h"
#include "settings_file_test.h"
#include "core/utils/mask.h"
#include "core/xtream/adress_anzeige.h"
#include "core/xtream/adress_wahl.h"
#include "support/fake_clock.h"
#include "support/fake_secret_store.h"
#include "support/temp_app_root.h"

#include <QFile>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace tolvek;
using Json = nlohmann::ordered_json;

namespace {

// Lets the cases use plain literals. An empty initializer gives an empty list, which AccessOptions
// distinguishes from an option that was not given.
QStringList list(std::initializer_list<const char *> items)
{
    QStringList out;
    for (const char *item : items)
        out << QString::fromUtf8(item);
    return out;
}

class PlaylistsTest : public test::SettingsFileTest
{
protected:
    // The result refers to an entry inside s.playlists, so it must not be kept across a call that
    // changes the list.
    static const PlaylistEintrag &active(const AppSettings &s)
    {
        for (const PlaylistEintrag &entry : s.playlists) {
            if (entry.value(QStringLiteral("id")) == s.activePlaylistId)
                return entry;
        }
        // ADD_FAILURE marks the test as failed but goes on, so a valid object has to be returned;
        // being static, it outlives the call.
        static const PlaylistEintrag none;
        ADD_FAILURE() << "no active line";
        return none;
    }
    // A missing field reads the same as an empty one here; where the difference matters,
    // contains() is asked instead.
    static QString field(const AppSettings &s, const char *key) { return active(s).value(QString::fromUtf8(key)); }
};

TEST_F(PlaylistsTest, SaveAccessAlignsAddressesWithTheirModesAndDisplays)
{
    struct Case
    {
        const char *name;
        QStringList hosts;
        // Without a value the corresponding list stays empty. A list that is given, even an empty
        // one, is filled up with a default for each address, as the last case shows with
        // "adresse".
        std::optional<QStringList> modi, anzeige;
        QStringList wantHosts, wantModi, wantAnzeige;
    };
    // In the second case the blank first address takes "an" and "aus" with it, so both remaining
    // addresses fall back to the mode "auto". Of the displays, "name:  Haupt " moves up and is
    // trimmed to "name:Haupt", while the unknown "x" becomes "adresse". In the first case the
    // fourth mode is cut off together with the fourth address.
    const std::vector<Case> cases = {
        {"four addresses keep three",
         list({"a.example", "b.example", "c.example", "d.example"}),
         list({"an", "aus", "auto", "an"}),
         std::nullopt,
         list({"http://a.example", "http://b.example", "http://c.example"}),
         list({"an", "aus", "auto"}),
         {}},
        {"the mode of a blank position goes with it", list({" ", "a.example:8080/", "b.example"}), list({"an"}),
         list({"aus", "name:  Haupt ", "x"}), list({"http://a.example:8080", "http://b.example"}),
         list({"auto", "auto"}), list({"name:Haupt", "adresse"})},
        {"an address that is no server is kept as typed",
         list({"ftp://weird"}),
         std::nullopt,
         list({}),
         list({"ftp://weird"}),
         {},
         list({"adresse"})},
    };
    for (const Case &c : cases) {
        auto s = loaded();
        AccessOptions options;
        options.hosts = c.hosts;
        options.modi = c.modi;
        options.anzeige = c.anzeige;
        QCoro::waitFor(
            s->saveAccess(QStringLiteral(" a.example "), QStringLiteral(" pw "), QStringLiteral(" anna "), options));
        EXPECT_EQ(s->xtreamHosts, c.wantHosts) << c.name;
        EXPECT_EQ(s->xtreamModi, c.wantModi) << c.name;
        EXPECT_EQ(s->xtreamAnzeige, c.wantAnzeige) << c.name;
        EXPECT_EQ(AdressWahl::instance().adressen(), c.wantHosts) << c.name;
        EXPECT_EQ(s->xtreamUsername.text(), QStringLiteral("anna")) << c.name;
        // In the line the addresses and modes are each one text field with line breaks as
        // separators, unlike the lists in the members.
        EXPECT_EQ(field(*s, "hosts"), c.wantHosts.join(QLatin1Char('\n'))) << c.name;
        EXPECT_EQ(field(*s, "hostmode"), c.wantModi.join(QLatin1Char('\n'))) << c.name;
        removeFiles();
    }
}

TEST_F(PlaylistsTest, TheSameHostKeepsItsExtraAddressesAndAnotherReplacesThem)
{
    auto s = loaded();
    AccessOptions options;
    options.hosts = list({"a.example", "b.example"});
    options.modi = list({"auto", "aus"});
    QCoro::waitFor(s->saveAccess(QStringLiteral("a.example"), QStringLiteral("pw"), QStringLiteral("anna"), options));
    QCoro::waitFor(s->saveAccess(QStringLiteral("http://a.example"), QStringLiteral("pw2"), QStringLiteral("anna")));
    EXPECT_EQ(s->xtreamHosts, list({"http://a.example", "http://b.example"}));
    EXPECT_EQ(s->xtreamModi, list({"auto", "aus"}));
    EXPECT_EQ(s->playlists.size(), 1);

    // Another host must not inherit the extra addresses, since they belong to the former server.
    QCoro::waitFor(s->saveAccess(QStringLiteral("c.example"), QStringLiteral("pw2"), QStringLiteral("anna")));
    EXPECT_EQ(s->xtreamHosts, list({"http://c.example"}));
    EXPECT_TRUE(s->xtreamModi.isEmpty());
    EXPECT_EQ(field(*s, "host"), QStringLiteral("http://c.example"));
    // Each of the three saves raises the revision once.
    EXPECT_EQ(s->revision.value(), 3);
}

TEST_F(PlaylistsTest, NewLinesAreNamedFromWhatTheyShow)
{
    // No extra hosts are given, so the single entry of anzeige belongs to the main address.
    const auto xtream = [](AppSettings &s, bool hidden, QStringList anzeige, QString user) {
        AccessOptions options;
        options.hidden = hidden;
        options.anzeige = std::move(anzeige);
        return s.saveAccess(QStringLiteral("http://tv.example:8080/"), QStringLiteral("pw"), std::move(user), options);
    };
    struct Case
    {
        const char *name;
        std::function<QCoro::Task<bool>(AppSettings &)> add;
        QString want;
    };
    // The name may only contain what the user is allowed to see. A display name comes before the
    // host, a hidden address gives way to the user name, and "Line" remains when there is none. A
    // local M3U path has no host to be named after and gets a fixed name.
    const std::vector<Case> cases = {
        {"plain address: the host without the port", [&](AppSettings &s) { return xtream(s, false, {}, "anna"); },
         QStringLiteral("tv.example")},
        {"hidden line: the user name", [&](AppSettings &s) { return xtream(s, true, {}, "anna"); },
         QStringLiteral("anna")},
        {"named address", [&](AppSettings &s) { return xtream(s, false, list({"name:Kino"}), "anna"); },
         QStringLiteral("Kino")},
        {"hidden address without user", [&](AppSettings &s) { return xtream(s, false, list({"aus"}), ""); },
         QStringLiteral("Line")},
        {"first M3U list without host", [](AppSettings &s) { return s.saveM3u(QStringLiteral("/media/liste.m3u")); },
         QStringLiteral("Meine Liste")},
        {"broadcaster library", [](AppSettings &s) { return s.addSourcePlaylist({}, SourceKind::ard, {}, {}, {}, {}); },
         QStringLiteral("ARD Mediathek")},
    };
    for (const Case &c : cases) {
        auto s = loaded();
        QCoro::waitFor(c.add(*s));
        ASSERT_EQ(s->playlists.size(), 1) << c.name;
        EXPECT_EQ(field(*s, "name"), c.want) << c.name;
        removeFiles();
    }

    auto s = loaded();
    QCoro::waitFor(s->saveM3u(QStringLiteral("https://list.example/a.m3u")));
    EXPECT_EQ(field(*s, "name"), QStringLiteral("list.example"));
    // A name of blanks counts as none, and "b.m3u" has no host, so the name comes from the
    // position of the new line: "Liste 2". Unlike saveM3u(), addSourcePlaylist() adds a line and
    // does not overwrite the active one.
    QCoro::waitFor(s->addSourcePlaylist({}, SourceKind::m3u, QStringLiteral("  "), {}, QStringLiteral("b.m3u"), {}));
    EXPECT_EQ(field(*s, "name"), QStringLiteral("Liste 2"));
    EXPECT_NE(s->playlists[0].value(QStringLiteral("id")), s->playlists[1].value(QStringLiteral("id")));
}

TEST_F(PlaylistsTest, StalkerAndM3uAccessesTakeTheActiveLineAndClearItsAddresses)
{
    auto s = loaded();
    AccessOptions options;
    options.hosts = list({"a.example", "b.example"});
    QCoro::waitFor(s->saveAccess(QStringLiteral("a.example"), QStringLiteral("pw"), QStringLiteral("anna"), options));
    QCoro::waitFor(s->saveStalker(QStringLiteral(" 00:1a:79:ab:cd:ef "), QStringLiteral(" portal.example/c// ")));
    EXPECT_EQ(s->xtreamUsername.text(), QStringLiteral("00:1A:79:AB:CD:EF"));
    EXPECT_EQ(s->xtreamHost, QStringLiteral("portal.example/c"));
    EXPECT_EQ(s->sourceKind, SourceKind::stalker);
    EXPECT_TRUE(s->xtreamHosts.isEmpty());
    // AdressWahl still receives the one portal address although the list of extra addresses is
    // empty.
    EXPECT_EQ(AdressWahl::instance().adressen(), list({"portal.example/c"}));
    EXPECT_EQ(s->playlists.size(), 1);
    EXPECT_EQ(field(*s, "kind"), QStringLiteral("stalker"));
    EXPECT_EQ(field(*s, "user"), QStringLiteral("00:1A:79:AB:CD:EF"));
    // The field has to be removed from the line, otherwise switching back to it would revive
    // addresses of the former access.
    EXPECT_FALSE(active(*s).contains(QStringLiteral("hosts")));
    EXPECT_TRUE(s->isConfigured());

    QCoro::waitFor(s->saveM3u(QStringLiteral(" http://list.example/get.php?u=anna ")));
    EXPECT_EQ(s->m3uUrl.text(), QStringLiteral("http://list.example/get.php?u=anna"));
    EXPECT_EQ(field(*s, "kind"), QStringLiteral("m3u"));
    EXPECT_EQ(field(*s, "user"), QString());
    // An M3U list is fetched from its own URL, so there is no address left to select from.
    EXPECT_TRUE(AdressWahl::instance().adressen().isEmpty());
    EXPECT_TRUE(s->isConfigured());
}

TEST_F(PlaylistsTest, SwitchingLinesBringsBackTheirAddressesAlsoAfterARestart)
{
    auto s = loaded();
    int drops = 0;
    // The callback counts how often cached data of the former source is to be dropped. It is
    // registered per AppSettings object, so the restarted one needs its own.
    s->addSourceCacheDrop([&drops] { ++drops; });
    AccessOptions options;
    options.hosts = list({"a.example", "b.example"});
    options.modi = list({"aus", "auto"});
    options.anzeige = list({"name:Eins", "aus"});
    QCoro::waitFor(s->saveAccess(QStringLiteral("a.example"), QStringLiteral("pw"), QStringLiteral("anna"), options));
    const QString first = s->activePlaylistId;
    QCoro::waitFor(
        s->addSourcePlaylist({}, SourceKind::m3u, QStringLiteral("Liste"), {}, QStringLiteral("http://m/x.m3u"), {}));
    EXPECT_EQ(s->sourceKind, SourceKind::m3u);
    EXPECT_TRUE(s->xtreamHosts.isEmpty());
    EXPECT_EQ(drops, 1);

    // These settings know the first line only from the file, so everything restored below must
    // have been stored in the line itself.
    auto restarted = loaded();
    restarted->addSourceCacheDrop([&drops] { ++drops; });
    const int before = restarted->revision.value();
    QCoro::waitFor(restarted->switchPlaylist(first));
    // Although a switch changes many members, it raises the revision once.
    EXPECT_EQ(restarted->revision.value(), before + 1);
    EXPECT_EQ(drops, 2);
    EXPECT_EQ(restarted->sourceKind, SourceKind::xtream);
    EXPECT_EQ(restarted->xtreamPassword.text(), QStringLiteral("pw"));
    EXPECT_EQ(restarted->xtreamHosts, list({"http://a.example", "http://b.example"}));
    EXPECT_EQ(restarted->xtreamModi, list({"aus", "auto"}));
    EXPECT_EQ(restarted->xtreamAnzeige, list({"name:Eins", "aus"}));
    EXPECT_EQ(restarted->favoritenHinweisFuer, first);
    EXPECT_EQ(AdressWahl::instance().adressen(), restarted->xtreamHosts);
    EXPECT_EQ(loaded()->xtreamHosts, restarted->xtreamHosts) << "the active line's addresses survive a restart";

    // An unknown id is ignored: the active line stays, and no cache is dropped.
    QCoro::waitFor(restarted->switchPlaylist(QStringLiteral("unbekannt")));
    EXPECT_EQ(restarted->activePlaylistId, first);
    EXPECT_EQ(drops, 2);
}

TEST_F(PlaylistsTest, DeletingTheActiveLineMovesOnAndTheLastOneLeavesNoAccessBehind)
{
    auto s = loaded();
    QCoro::waitFor(s->addSourcePlaylist(QStringLiteral("a.example"), SourceKind::xtream, QStringLiteral("A"),
                                        QStringLiteral("pw"), {}, QStringLiteral("anna")));
    const QString a = s->activePlaylistId;
    QCoro::waitFor(s->addSourcePlaylist({}, SourceKind::m3u, QStringLiteral("B"), {},
                                        QStringLiteral("http://anna:pw@m.example/x.m3u"), {}));
    const QString b = s->activePlaylistId;
    // Sets ohneZugang early, so that the later checks can show which of the deletions leaves it
    // alone.
    QCoro::waitFor(s->setzeOhneZugang());

    // Deleting the active line makes the remaining one active and loads its access. The M3U URL
    // has to be emptied in the process, because it contains a user name and password.
    QCoro::waitFor(s->deletePlaylist(b));
    EXPECT_EQ(s->activePlaylistId, a);
    EXPECT_EQ(s->xtreamHost, QStringLiteral("http://a.example"));
    EXPECT_EQ(s->m3uUrl.text(), QString());
    EXPECT_TRUE(s->isConfigured());

    QCoro::waitFor(s->addSourcePlaylist({}, SourceKind::m3u, QStringLiteral("B"), {},
                                        QStringLiteral("http://anna:pw@m.example/x.m3u"), {}));
    // Switching back to a first makes the new B an inactive line. It was appended, so
    // playlists.last() is the one deleted below.
    QCoro::waitFor(s->switchPlaylist(a));
    const int before = s->revision.value();
    QCoro::waitFor(s->deletePlaylist(s->playlists.last().value(QStringLiteral("id"))));
    EXPECT_EQ(s->activePlaylistId, a) << "deleting another line keeps the active one";
    EXPECT_EQ(s->revision.value(), before + 1);

    // saveM3u() rewrites the active line and keeps its id, so the last line can still be deleted
    // as a, now with credentials in its URL.
    QCoro::waitFor(s->saveM3u(QStringLiteral("http://anna:pw@m.example/x.m3u")));
    QCoro::waitFor(s->deletePlaylist(a));
    EXPECT_TRUE(s->playlists.isEmpty());
    EXPECT_FALSE(s->isConfigured());
    EXPECT_EQ(s->m3uUrl.text(), QString());
    EXPECT_TRUE(s->alleAdressen().isEmpty());
    EXPECT_TRUE(AdressWahl::instance().adressen().isEmpty());
    EXPECT_TRUE(s->ohneZugang) << "only clearing every line resets this";
    // Clearing the members is not enough. The file is checked too, since leftovers there would be
    // turned into a line again by the next load.
    const Json out = stored();
    EXPECT_EQ(out["m3uUrl"], "");
    EXPECT_EQ(out["xtreamHosts"], Json::array());
    EXPECT_FALSE(loaded()->isConfigured());

    QCoro::waitFor(s->alleLinienLoeschen());
    EXPECT_FALSE(s->ohneZugang);
    EXPECT_EQ(s->sourceKind, SourceKind::xtream);
}

TEST_F(PlaylistsTest, RenameAndDownloadLimitTouchOnlyAnExistingLine)
{
    auto s = loaded();
    EXPECT_EQ(s->downloadsProTag(), 10);
    QCoro::waitFor(s->setDownloadsProTag(3));
    // The limit belongs to a line, so without one there is no place to keep it and the default of
    // 10 applies.
    EXPECT_FALSE(QFile::exists(file())) << "without a line nothing is stored";

    QCoro::waitFor(s->saveAccess(QStringLiteral("a.example"), QStringLiteral("pw"), QStringLiteral("anna")));
    const QString id = s->activePlaylistId;
    // Text that is no number gives the default of 10, and numbers are held between 0 and 999: "-5"
    // reads as 0 and "5000" as 999.
    for (const auto &[text, want] : {std::pair{"abc", 10}, {"", 10}, {"7", 7}, {"-5", 0}, {"5000", 999}}) {
        // Writing the field directly goes round the setter, so that the limits applied while
        // reading are tested on their own.
        s->playlists[0].insert(QStringLiteral("dlmax"), QString::fromUtf8(text));
        EXPECT_EQ(s->downloadsProTag(), want) << text;
    }
    QCoro::waitFor(s->setDownloadsProTag(1200));
    // The setter already limits what it stores: 1200 arrives in the line as 999.
    EXPECT_EQ(field(*s, "dlmax"), QStringLiteral("999"));

    const int before = s->revision.value();
    // A blank name and an unknown id are both refused before anything changes, so the revision
    // stays and no listener is told of a change.
    EXPECT_FALSE(QCoro::waitFor(s->renamePlaylist(id, QStringLiteral("  "))));
    EXPECT_FALSE(QCoro::waitFor(s->renamePlaylist(QStringLiteral("x"), QStringLiteral("Neu"))));
    EXPECT_EQ(s->revision.value(), before);
    EXPECT_TRUE(QCoro::waitFor(s->renamePlaylist(id, QStringLiteral(" Neu "))));
    EXPECT_EQ(field(*s, "name"), QStringLiteral("Neu"));
    EXPECT_EQ(s->revision.value(), before + 1);
}

TEST_F(PlaylistsTest, LoadingMigratesASingleAccessAndRepairsTheAddresses)
{
    put(R"({"xtreamHost":"http://tv.example:8080/","xtreamHosts":["tv.example:8080/","b.example"],
            "xtreamUsername":"anna","xtreamPassword":"pw"})");
    auto s = loaded();
    ASSERT_EQ(s->playlists.size(), 1);
    EXPECT_EQ(field(*s, "name"), QStringLiteral("tv.example"));
    EXPECT_EQ(field(*s, "host"), QStringLiteral("http://tv.example:8080"));
    EXPECT_EQ(field(*s, "pass"), QStringLiteral("pw"));
    EXPECT_EQ(s->xtreamHost, QStringLiteral("http://tv.example:8080"));
    EXPECT_EQ(s->xtreamHosts, list({"http://tv.example:8080", "http://b.example"}));
    EXPECT_EQ(AdressWahl::instance().adressen(), s->xtreamHosts);
    // The id is made during the migration. If the line were not saved at once, the second load
    // would make another one and the ids would differ.
    EXPECT_EQ(loaded()->activePlaylistId, s->activePlaylistId) << "the new line reached the file at once";

    put(R"({"xtreamHosts":["http://x.example"],"xtreamModi":["an"],"activePlaylistId":"weg",
            "playlists":[{"id":"p1","host":"a.example/","hosts":"a.example\n b.example ","hostmode":""},
                         {"id":"p2","host":"c.example"}]})");
    s = loaded();
    EXPECT_EQ(s->activePlaylistId, QStringLiteral("p1"));
    EXPECT_EQ(field(*s, "host"), QStringLiteral("http://a.example"));
    EXPECT_EQ(s->xtreamHosts, list({"a.example", "b.example"}));
    EXPECT_EQ(s->xtreamModi, list({"an"})) << "an empty list of the line leaves the stored one";
}

TEST_F(PlaylistsTest, TheCustomerSeesOnlyTheAddressesTheLineShows)
{
    struct Case
    {
        const char *anzeige;
        bool hidden;
        QString haupt;
        bool verdeckt;
    };
    // The main address and the covered state are separate answers. With "adresse" for the first
    // and "aus" for the second address, the main one is shown although something is covered; a
    // replacement name covers as well. A hidden line shows nothing, whatever the displays say.
    const std::vector<Case> cases = {
        {"", false, QStringLiteral("http://a.example"), false},
        {"adresse\naus", false, QStringLiteral("http://a.example"), true},
        {"aus", false, QString(), true},
        {"name:Kino", false, QStringLiteral("Kino"), true},
        {"", true, QString(), true},
    };
    for (const Case &c : cases) {
        auto s = loaded();
        AccessOptions options;
        options.hidden = c.hidden;
        options.hosts = list({"a.example", "b.example"});
        // The field text is split into one display per address, the same form in which a line
        // stores it.
        options.anzeige = AppSettings::adressenAusFeld(QString::fromUtf8(c.anzeige));
        QCoro::waitFor(s->saveAccess(QStringLiteral("a.example"), QStringLiteral("pw"), QStringLiteral("u"), options));
        EXPECT_EQ(s->lineVerborgen(), c.hidden) << c.anzeige;
        EXPECT_EQ(s->hauptAdresseFuerKunde(), c.haupt) << c.anzeige;
        // The static variant works on a single line and must give the same answer as the member
        // for the active one.
        EXPECT_EQ(AppSettings::adresseFuerKunde(active(*s)), c.haupt) << c.anzeige;
        EXPECT_EQ(s->adressenVerdeckt(), c.verdeckt) << c.anzeige;
        removeFiles();
    }
}

TEST_F(PlaylistsTest, FixedAddressesReplaceAnEditedAddressAndKeepTheCredentials)
{
    auto s = loaded();
    AccessOptions options;
    options.hidden = true;
    QCoro::waitFor(
        s->saveAccess(QStringLiteral("eigene.example"), QStringLiteral("pw"), QStringLiteral("anna"), options));
    // Gives the old address a mode of its own, so that the reset to "auto" for the new addresses
    // can be seen.
    QCoro::waitFor(s->saveAdressModi(list({"an"})));

    // The blank entry is skipped and the fourth address is not taken, which leaves two. The
    // displays are matched to the addresses that remain: "name:Reserve" goes to "zwei.example",
    // although that stands third in this list.
    const QStringList brand = list({"brand.example", "", "zwei.example", "vier.example"});
    QCoro::waitFor(s->festeAdressenDurchsetzen(brand, list({"aus", "name:Reserve"})));
    EXPECT_EQ(s->xtreamHost, QStringLiteral("http://brand.example"));
    EXPECT_EQ(s->xtreamHosts, list({"http://brand.example", "http://zwei.example"}));
    EXPECT_EQ(s->xtreamAnzeige, list({"aus", "name:Reserve"}));
    EXPECT_EQ(s->xtreamModi, list({"auto", "auto"})) << "new addresses start automatic";
    EXPECT_EQ(s->xtreamUsername.text(), QStringLiteral("anna"));
    EXPECT_EQ(s->xtreamPassword.text(), QStringLiteral("pw"));
    EXPECT_TRUE(s->lineVerborgen());

    // An unchanged installation is not rewritten; the chosen modes of the same addresses stay.
    QCoro::waitFor(s->saveAdressModi(list({"aus", "an"})));
    // With the file gone, any save would create it again. Its absence after the call proves that
    // nothing was written.
    removeFiles();
    const int before = s->revision.value();
    QCoro::waitFor(s->festeAdressenDurchsetzen(brand, list({"aus", "name:Reserve"})));
    EXPECT_FALSE(QFile::exists(file()));
    EXPECT_EQ(s->revision.value(), before);
    // Only a display differs now. That is enough for an update, but as the addresses are the same,
    // the modes chosen by the user must survive it.
    QCoro::waitFor(s->festeAdressenDurchsetzen(brand, list({"adresse", "name:Reserve"})));
    EXPECT_EQ(s->xtreamModi, list({"aus", "an"}));
    EXPECT_EQ(s->xtreamAnzeige, list({"adresse", "name:Reserve"}));

    QCoro::waitFor(s->festeAdressenDurchsetzen(list({" ", ""}), {}));
    EXPECT_EQ(s->xtreamHost, QStringLiteral("http://brand.example")) << "no address does nothing";
}

TEST_F(PlaylistsTest, FixedAddressesLeavePlaylistAndPortalLinesAlone)
{
    const QStringList brand = list({"brand.example"});
    // Fixed addresses concern Xtream access only. Applied to an M3U list or a portal they would
    // destroy a working line, so both kinds have to come through unchanged.
    for (const bool portal : {false, true}) {
        auto s = loaded();
        QCoro::waitFor(portal ? s->saveStalker(QStringLiteral("00:1a:79:ab:cd:ef"), QStringLiteral("portal.example/c"))
                              : s->saveM3u(QStringLiteral("http://list.example/get.php?u=anna")));
        // The whole JSON is kept for comparison, which also catches changes in fields that are not
        // checked one by one.
        const Json before = stored();
        const int revision = s->revision.value();

        QCoro::waitFor(s->festeAdressenDurchsetzen(brand, list({"aus"})));
        EXPECT_EQ(s->sourceKind, portal ? SourceKind::stalker : SourceKind::m3u);
        EXPECT_EQ(field(*s, "url"), portal ? QString() : QStringLiteral("http://list.example/get.php?u=anna"));
        EXPECT_EQ(s->xtreamHost, portal ? QStringLiteral("portal.example/c") : QString());
        EXPECT_EQ(stored(), before);
        EXPECT_EQ(s->revision.value(), revision);
        removeFiles();
    }
}

TEST_F(PlaylistsTest, FixedAddressesNeverBlankCredentialsThatCouldNotBeOpened)
{
    auto s = loaded();
    QCoro::waitFor(s->saveAccess(QStringLiteral("eigene.example"), QStringLiteral("pw"), QStringLiteral("anna")));
    // Keeps the file as it was written while the key was available, to compare the password field
    // with it later.
    const Json sealed = stored();

    auto locked = std::make_shared<test::FakeSecretStore>();
    locked->failing = true;
    // The store has to be replaced before loaded(), because the stored values are opened during
    // loading. The credentials then appear empty in the new settings.
    Geheimfach::instance().setStore(locked);
    s = loaded();
    QCoro::waitFor(s->festeAdressenDurchsetzen(list({"brand.example"}), list({"aus"})));
    const Json out = stored();
    EXPECT_EQ(out["xtreamHost"], "http://brand.example");
    // The new address is saved while the password cannot be read. The field must still hold the
    // original sealed text, not the empty one that the settings show.
    EXPECT_EQ(out["xtreamPassword"], sealed["xtreamPassword"]);

    Geheimfach::instance().setStore(m_store);
    s = loaded();
    EXPECT_EQ(s->xtreamUsername.text(), QStringLiteral("anna"));
    // The line has its own copy of the credentials, which has to survive the locked phase just
    // like the members.
    EXPECT_EQ(field(*s, "user"), QStringLiteral("anna"));
    EXPECT_EQ(field(*s, "pass"), QStringLiteral("pw"));
}

} // namespace

TEST_F(PlaylistsTest, AccessConfigurationFollowsTheSelectedAddress)
{
    auto s = loaded();
    AccessOptions options;
    options.hosts = list({"a.example", "b.example"});
    ASSERT_TRUE(QCoro::waitFor(s->saveAccess(QStringLiteral("a.example"), QStringLiteral("pw"),
                                             QStringLiteral("kunde"), options)));
    // The base URL comes from the address currently selected in AdressWahl, not directly from
    // xtreamHost. Saving the access has selected the first address, so both are the same at this
    // point.
    const XtreamConfig config = s->xtreamConfig();
    EXPECT_EQ(config.baseUrl, AdressWahl::instance().aktuell());
    EXPECT_EQ(config.baseUrl, QStringLiteral("http://a.example"));
    EXPECT_EQ(config.username, QStringLiteral("kunde"));
    EXPECT_EQ(config.password, QStringLiteral("pw"));
    EXPECT_EQ(config.kind, SourceKind::xtream);
    EXPECT_EQ(config.alleAdressen, list({"http://a.example", "http://b.example"}));
    // The second address is what makes a replacement available.
    EXPECT_TRUE(config.hatErsatz());

    // Emptying the selection leaves the settings untouched, so xtreamHost is the only source left
    // for a base URL.
    AdressWahl::instance().uebernehmen({}, {});
    EXPECT_EQ(s->xtreamConfig().baseUrl, s->xtreamHost) << "without a selected address the stored host";
}
