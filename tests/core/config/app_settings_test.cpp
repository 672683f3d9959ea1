#include "core/config/app_settings.h"
#include "core/utils/mask.h"
#include "core/utils/safe_file.h"
#include "settings_file_test.h"
#include "support/fake_clock.h"
#include "support/fake_secret_store.h"
#include "support/temp_app_root.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>

using namespace tolvek;
using Json = nlohmann::ordered_json;

namespace {

class AppSettingsTest : public test::SettingsFileTest
{
protected:
    static std::string seal(const QString &text)
    {
        QCoro::waitFor(Geheimfach::instance().oeffnen());
        return QCoro::waitFor(Geheimfach::instance().verschliessen(text)).toStdString();
    }
    static QString open(const Json &value)
    {
        return QCoro::waitFor(Geheimfach::instance().aufschliessen(QString::fromStdString(value.get<std::string>())));
    }
    // Without a working key ring, as a later run on a machine whose key ring is locked.
    void lockKeyRing()
    {
        auto locked = std::make_shared<test::FakeSecretStore>();
        locked->failing = true;
        Geheimfach::instance().setStore(locked);
    }
};

// Every key of the file in file order, none at its default.
Json allKeys()
{
    return Json::parse(R"({"xtreamHost":"http://tv.example:8080","xtreamHosts":["http://tv.example:8080",
        "http://b.example"],"xtreamModi":["auto","aus"],"xtreamAnzeige":["adresse","name:Zweit"],
        "favoritenHinweisFuer":"m1x2","xtreamUsername":"anna1234","xtreamPassword":"pw-geheim",
        "tmdbApiKey":"0123abcd","sourceKind":"stalker","m3uUrl":"http://list.example/a.m3u",
        "recordingsPath":"/media/aufnahmen","tvMode":true,"bildRandWaagerecht":2.5,"bildRandSenkrecht":1.0,
        "bildRandGefragt":true,"bildRandFrageGezeigt":3,"bundleChannels":false,"metadatenAutomatik":true,
        "trailerYoutubeOk":false,"playerVolume":55.5,"bufferSecs":12,"bufferAuto":false,"autoStartOnBoot":true,
        "autoStartOnWake":true,"betaUpdates":true,"tmdbHintShown":true,"bufferLearnedLive":9,"bufferLearnedVod":14,
        "vodSortIndex":2,"vodGridView":false,"seriesGridView":false,"keymap":{"seekBack":65,"playPause":32},
        "supportName":"Anna","supportHinweisId":1234567890123,"anzeigeName":"Mein TV","anzeigeLogoUrl":"http://l/x.png",
        "appLanguage":"de","accent":"gold","glassDesign":false,"optik":"kacheln","mediathek":false,"radio":false,
        "safeLiveDecoder":false,"safeFilmDecoder":true,"introAus":true,"naechsteFolgeAus":true,"videoScale":0.75,
        "learnedPixelRates":{"copy":150000000.0,"hw":250000000.0},"pixelObergrenzen":{"hw":300000000.0},
        "pixelObergrenzenAm":{"hw":1772352309123},"exoPlayerLive":true,"exoPlayerFilme":false,
        "exoPlayerFilmeConfigured":true,"tunneling":true,"afr":true,"bildwegTextur":false,"leistungsStufe":2,
        "pufferAufFilmgroesse":true,"playlists":[{"id":"m1x2","name":"Wohnzimmer","host":"http://tv.example:8080",
        "user":"anna1234","pass":"pw-geheim","url":"","kind":"xtream","hidden":"1","dlmax":"7",
        "hosts":"http://tv.example:8080\nhttp://b.example","hostmode":"auto\naus","hostshow":"adresse\nname:Zweit"}],
        "activePlaylistId":"m1x2","ohneZugang":true,"syncKonto":"abcd-1234 efgh"})");
}

TEST_F(AppSettingsTest, AFileWithEveryKeyIsWrittenBackInTheSameOrderWithCredentialsSealed)
{
    const Json input = allKeys();
    const Json &playlist = input["playlists"][0];
    ASSERT_EQ(input.size(), 62u);
    Json sealedInput = input;
    for (const char *key : {"xtreamUsername", "xtreamPassword", "tmdbApiKey", "m3uUrl", "syncKonto"})
        sealedInput[key] = seal(QString::fromStdString(input[key].get<std::string>()));
    for (const char *key : {"user", "pass"})
        sealedInput["playlists"][0][key] = seal(QString::fromStdString(playlist[key].get<std::string>()));
    put(sealedInput.dump());

    auto settings = loaded();
    EXPECT_EQ(settings->xtreamPassword.text(), QStringLiteral("pw-geheim"));
    EXPECT_EQ(settings->playlists.value(0).value(QStringLiteral("pass")), QStringLiteral("pw-geheim"));
    EXPECT_EQ(settings->syncKonto.text(), QStringLiteral("abcd-1234 efgh")) << "kept as entered";
    EXPECT_TRUE(settings->tvModeGesetzt);
    EXPECT_EQ(settings->bildRand.value(), (BildRand{2.5, 1.0}));
    removeFiles();
    ASSERT_TRUE(QCoro::waitFor(settings->saveAutoStart()));

    Json out = stored();
    ASSERT_TRUE(out.is_object());
    for (const char *key : {"xtreamUsername", "xtreamPassword", "tmdbApiKey", "m3uUrl", "syncKonto"}) {
        ASSERT_TRUE(Geheimfach::istVerschlossen(QString::fromStdString(out[key].get<std::string>()))) << key;
        out[key] = open(out[key]).toStdString();
    }
    for (const char *key : {"user", "pass"}) {
        ASSERT_TRUE(Geheimfach::istVerschlossen(QString::fromStdString(out["playlists"][0][key].get<std::string>())));
        out["playlists"][0][key] = open(out["playlists"][0][key]).toStdString();
    }
    EXPECT_EQ(out.dump(), input.dump());
}

TEST_F(AppSettingsTest, AStoredPerformanceLevelOutsideZeroToThreeIsClamped)
{
    const struct
    {
        const char *datei;
        int stufe;
    } faelle[] = {{R"({"leistungsStufe":2})", 2}, {R"({"leistungsStufe":7})", 3}, {R"({"leistungsStufe":-4})", 0}};
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.datei);
        put(f.datei);
        EXPECT_EQ(loaded()->leistungsStufe, f.stufe);
    }
}

TEST_F(AppSettingsTest, WronglyTypedKeysKeepTheirDefaultsAndDisturbNothingElse)
{
    put(R"({"bufferSecs":12.5,"radio":"nein","xtreamHosts":"x","sourceKind":7,"tvMode":"ja","supportName":3,
            "anzeigeName":"Kino","playerVolume":50,"bildRandFrageGezeigt":2.7,"bildRandWaagerecht":"3",
            "bildRandSenkrecht":12,"keymap":{"playPause":32.9,"seekBack":"a","seekForward":1e30},"learnedPixelRate":5,
            "xtreamModi":[" an ","",5,"aus"],"exoPlayerFilme":true,"recordingsPath":false,"trailerYoutubeOk":null,
            "playlists":[{"id":"a","name":"Eins","kind":null,"hidden":"0","dlmax":""},"x",3],
            "leistungsStufe":99999999999,"unbekannt":1})");
    auto settings = loaded();
    EXPECT_EQ(settings->bufferSecs, 30);
    EXPECT_TRUE(settings->radio);
    EXPECT_TRUE(settings->xtreamHosts.isEmpty());
    EXPECT_EQ(settings->sourceKind, SourceKind::xtream);
    EXPECT_FALSE(settings->tvMode);
    EXPECT_FALSE(settings->tvModeGesetzt);
    EXPECT_EQ(settings->supportName, QString());
    EXPECT_EQ(settings->leistungsStufe, 0);
    EXPECT_EQ(settings->anzeigeName, QStringLiteral("Kino"));
    EXPECT_EQ(settings->playerVolume, 50.0);
    EXPECT_EQ(settings->bildRandFrageGezeigt, 2);
    EXPECT_EQ(settings->bildRand.value(), (BildRand{0.0, 10.0}));
    EXPECT_EQ(settings->keymap, (KeyMap{{QStringLiteral("playPause"), 32}}));
    EXPECT_EQ(settings->learnedPixelRateFor(QStringLiteral("copy")), 5.0);
    EXPECT_EQ(settings->xtreamModi, (QStringList{QStringLiteral("an"), QStringLiteral("aus")}));
    EXPECT_TRUE(settings->exoPlayerFilmeConfigured) << "an explicit exoPlayerFilme counts as chosen";
    EXPECT_FALSE(settings->recordingsPath.has_value());
    ASSERT_EQ(settings->playlists.size(), 1);
    EXPECT_EQ(settings->playlists[0].keys(),
              (QStringList{QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("host"), QStringLiteral("user"),
                           QStringLiteral("pass"), QStringLiteral("url"), QStringLiteral("kind")}));
    EXPECT_EQ(settings->playlists[0].value(QStringLiteral("kind")), QStringLiteral("xtream"));

    ASSERT_TRUE(QCoro::waitFor(settings->saveAutoStart()));
    const Json out = stored();
    EXPECT_EQ(out.size(), 62u);
    EXPECT_EQ(out["anzeigeName"], "Kino");
    EXPECT_EQ(out["bufferSecs"], 30);
    EXPECT_EQ(out["xtreamModi"], Json::parse(R"(["an","aus"])"));
    EXPECT_FALSE(out.contains("unbekannt"));
    EXPECT_FALSE(out.contains("learnedPixelRate"));
}

TEST_F(AppSettingsTest, OnlyAStoredTvModeStopsTheDetection)
{
    put(R"({"tvMode":false})");
    EXPECT_TRUE(loaded()->tvModeGesetzt);
    put(R"({"radio":true})");
    auto settings = loaded();
    EXPECT_FALSE(settings->tvModeGesetzt);
    QCoro::waitFor(settings->saveControls(std::nullopt, false));
    EXPECT_TRUE(settings->tvModeGesetzt);
    EXPECT_TRUE(loaded()->tvModeGesetzt);
}

// Read before the store loads, for the scale of the first window: a damaged file falls back to its backup.
TEST_F(AppSettingsTest, TheStoredTvModeIsReadAtOnceFromTheFileOrItsBackup)
{
    EXPECT_FALSE(AppSettings::storedTvMode()) << "no file";
    put(R"({"radio":true,"tvMode":true})");
    EXPECT_TRUE(AppSettings::storedTvMode());
    put(R"({"tvMode":"ja"})");
    EXPECT_FALSE(AppSettings::storedTvMode()) << "not a flag";
    QFile backup(file() + QStringLiteral(".bak"));
    ASSERT_TRUE(backup.open(QIODevice::WriteOnly));
    backup.write(R"({"tvMode":true})");
    backup.close();
    put("{\"tvMode\":tr");
    EXPECT_TRUE(AppSettings::storedTvMode()) << "a cut-off file: the backup counts";
}

TEST_F(AppSettingsTest, EffectiveBufferLimitsTheLearnedAndTheManualValue)
{
    AppSettings settings(&m_clock);
    for (const auto &[learned, expected] : {std::pair{0, 30}, {-4, 30}, {2, 3}, {45, 45}, {200, 120}}) {
        settings.bufferLearnedLive = learned;
        EXPECT_EQ(settings.effectiveBufferSecs(true), expected) << learned;
    }
    settings.bufferLearnedVod = 17;
    EXPECT_EQ(settings.effectiveBufferSecs(false), 17);
    settings.bufferAuto = false;
    settings.bufferSecs = 1;
    EXPECT_EQ(settings.effectiveBufferSecs(true), 3);
}

TEST_F(AppSettingsTest, APixelCeilingLastsOneDay)
{
    auto settings = loaded();
    QCoro::waitFor(settings->savePixelObergrenze(QStringLiteral("hw"), 2.0e8));
    m_clock.advanceMs(23 * 3600 * 1000);
    EXPECT_EQ(loaded()->pixelObergrenzeFor(QStringLiteral("hw")), 2.0e8);
    m_clock.advanceMs(2 * 3600 * 1000);
    EXPECT_EQ(loaded()->pixelObergrenzeFor(QStringLiteral("hw")), 0.0);

    QCoro::waitFor(settings->savePixelObergrenze(QStringLiteral("hw"), 0.0));
    EXPECT_FALSE(stored()["pixelObergrenzen"].contains("hw"));
    EXPECT_FALSE(stored()["pixelObergrenzenAm"].contains("hw"));
}

TEST_F(AppSettingsTest, PlainStoredCredentialsAreSealedAtTheSameStartWhenTheKeyRingWorks)
{
    put(R"({"xtreamHost":"http://tv.example","xtreamUsername":"anna1234","xtreamPassword":"pw-geheim",
            "playlists":[{"id":"a","user":"anna1234","pass":"pw-geheim"}]})");
    auto settings = loaded();
    const Json out = stored();
    ASSERT_TRUE(Geheimfach::istVerschlossen(QString::fromStdString(out["xtreamPassword"].get<std::string>())));
    EXPECT_EQ(open(out["xtreamPassword"]), QStringLiteral("pw-geheim"));
    EXPECT_TRUE(Geheimfach::istVerschlossen(QString::fromStdString(out["playlists"][0]["pass"].get<std::string>())));
    EXPECT_EQ(maskiereZugangsdaten(QStringLiteral("anna1234 pw-geheim tv.example")), QStringLiteral("*** *** ***"));

    // Without a key ring the plain values are left as they are.
    put(R"({"xtreamPassword":"pw-geheim"})");
    lockKeyRing();
    loaded();
    EXPECT_EQ(stored()["xtreamPassword"], "pw-geheim");
}

TEST_F(AppSettingsTest, ARunWithoutTheKeyRingNeverBlanksStoredCredentials)
{
    Json file = Json::object();
    file["xtreamUsername"] = seal(QStringLiteral("anna1234"));
    file["xtreamPassword"] = seal(QStringLiteral("pw-geheim"));
    file["m3uUrl"] = seal(QStringLiteral("http://list.example/a.m3u"));
    file["syncKonto"] = seal(QStringLiteral("ABCD1234"));
    file["playlists"] = Json::array({Json{{"id", "a"}, {"pass", file["xtreamPassword"]}}});
    put(file.dump());

    lockKeyRing();
    auto settings = loaded();
    EXPECT_EQ(settings->xtreamPassword.text(), QString()) << "unreadable values count as empty";
    EXPECT_EQ(settings->syncKonto.text(), QString());
    ASSERT_TRUE(QCoro::waitFor(settings->saveRadio(false)));
    Json out = stored();
    EXPECT_EQ(out["xtreamUsername"], file["xtreamUsername"]);
    EXPECT_EQ(out["xtreamPassword"], file["xtreamPassword"]);
    EXPECT_EQ(out["m3uUrl"], file["m3uUrl"]);
    EXPECT_EQ(out["syncKonto"], file["syncKonto"]);
    EXPECT_EQ(out["playlists"][0]["pass"], file["xtreamPassword"]);

    settings->xtreamPassword = QStringLiteral("neu");
    ASSERT_TRUE(QCoro::waitFor(settings->saveRadio(true)));
    EXPECT_EQ(stored()["xtreamPassword"], "neu") << "a new value is written plain while there is no key";
    EXPECT_EQ(stored()["xtreamUsername"], file["xtreamUsername"]);
}

TEST_F(AppSettingsTest, TheRevisionGrowsForExactlyTheCatalogueRelevantSaves)
{
    auto settings = loaded();
    using Save = std::function<QCoro::Task<bool>(AppSettings &)>;
    const std::vector<std::tuple<const char *, Save, bool>> saves = {
        {"tmdb key", [](AppSettings &s) { return s.saveTmdbKey(QStringLiteral(" k ")); }, true},
        {"display name", [](AppSettings &s) { return s.saveAnzeigeName(QStringLiteral("X")); }, true},
        {"logo", [](AppSettings &s) { return s.saveAnzeigeLogoUrl(QStringLiteral("http://l")); }, true},
        // Player settings are read when a player starts: no list reloads for them.
        {"buffer", [](AppSettings &s) { return s.saveBuffer(false, 200); }, false},
        {"reset learned", [](AppSettings &s) { return s.resetLearnedBuffer(); }, false},
        {"controls", [](AppSettings &s) { return s.saveControls(true, std::nullopt); }, true},
        {"radio", [](AppSettings &s) { return s.saveRadio(false); }, true},
        {"learned buffer", [](AppSettings &s) { return s.saveLearnedBuffer(true, 9); }, false},
        {"recordings", [](AppSettings &s) { return s.saveRecordingsDir(QStringLiteral(" /r ")); }, false},
        {"support id", [](AppSettings &s) { return s.saveSupportHinweisId(5); }, false},
        {"support name", [](AppSettings &s) { return s.saveSupportName(QStringLiteral(" A ")); }, false},
        {"trailer", [](AppSettings &s) { return s.saveTrailerYoutubeOk(true); }, false},
        {"level", [](AppSettings &s) { return s.saveLeistungsStufe(2); }, false},
        {"intro", [](AppSettings &s) { return s.saveIntroAus(true); }, false},
        {"volume", [](AppSettings &s) { return s.savePlayerVolume(130); }, false},
        {"scale", [](AppSettings &s) { return s.saveVideoScale(0.2); }, false},
        {"keymap",
         [](AppSettings &s) {
             return s.saveKeymap({{QStringLiteral("playPause"), 32}});
         },
         false},
        {"border",
         [](AppSettings &s) {
             return s.saveBildRand({2.74, 11});
         },
         false},
        {"tv detected", [](AppSettings &s) { return s.saveTvErkannt(); }, false},
        {"autostart", [](AppSettings &s) { return s.saveAutoStart(); }, false},
        {"pixel rate", [](AppSettings &s) { return s.saveLearnedPixelRate(QStringLiteral("hw"), 7); }, false},
    };
    for (const auto &[name, save, raises] : saves) {
        const int before = settings->revision.value();
        QSignalSpy spy(&settings->revision, &ObservableSignal::changed);
        removeFiles();
        EXPECT_TRUE(QCoro::waitFor(save(*settings))) << name;
        EXPECT_TRUE(QFile::exists(file())) << name << " writes the file";
        EXPECT_EQ(settings->revision.value(), before + (raises ? 1 : 0)) << name;
        EXPECT_EQ(spy.count(), raises ? 1 : 0) << name;
    }
    const Json out = stored();
    EXPECT_EQ(out["tmdbApiKey"].get<std::string>().substr(0, 3), "g1:");
    EXPECT_EQ(out["bufferSecs"], 120);
    EXPECT_EQ(out["recordingsPath"], "/r");
    EXPECT_EQ(out["supportName"], "A");
    EXPECT_EQ(out["playerVolume"], 100.0);
    EXPECT_EQ(out["videoScale"], 0.4);
    EXPECT_EQ(out["bildRandWaagerecht"], 2.5);
    EXPECT_EQ(out["bildRandSenkrecht"], 10.0);
    EXPECT_EQ(out["bildRandGefragt"], true);
    EXPECT_EQ(settings->bildRand.value(), (BildRand{2.5, 10.0}));
}

TEST_F(AppSettingsTest, AFailedWriteReachesTheCallerAndStillRaisesTheRevision)
{
    auto settings = loaded();
    // A folder in the file's place cannot be replaced by a rename.
    QFile::remove(file());
    ASSERT_TRUE(QDir().mkpath(file()));
    EXPECT_FALSE(QCoro::waitFor(settings->saveRadio(false)));
    EXPECT_FALSE(settings->radio);
    EXPECT_EQ(settings->revision.value(), 1) << "the catalogue must not keep what belonged to the old value";
}

TEST_F(AppSettingsTest, SavesThatChangeNothingWriteNothing)
{
    auto settings = loaded();
    QCoro::waitFor(settings->saveLearnedBuffer(false, 50));
    QCoro::waitFor(settings->saveSupportHinweisId(10));
    QCoro::waitFor(settings->saveBildRandGefragt());
    QCoro::waitFor(settings->setzeExoPlayerFilmeAusErkennung(false));
    EXPECT_FALSE(settings->exoPlayerFilme);
    const std::vector<std::pair<const char *, std::function<QCoro::Task<bool>()>>> idle = {
        {"same learned buffer", [&] { return settings->saveLearnedBuffer(false, 50); }},
        {"older support id", [&] { return settings->saveSupportHinweisId(9); }},
        {"border asked again", [&] { return settings->saveBildRandGefragt(); }},
        {"no pixel rate", [&] { return settings->saveLearnedPixelRate(QStringLiteral("hw"), 0); }},
        {"same decoder detection", [&] { return settings->setzeExoPlayerFilmeAusErkennung(false); }},
    };
    for (const auto &[name, save] : idle) {
        removeFiles();
        EXPECT_TRUE(QCoro::waitFor(save())) << name;
        EXPECT_FALSE(QFile::exists(file())) << name;
    }
    settings->exoPlayerFilmeConfigured = true;
    QCoro::waitFor(settings->setzeExoPlayerFilmeAusErkennung(true));
    EXPECT_FALSE(settings->exoPlayerFilme) << "a chosen value is not overridden by the detection";

    QCoro::waitFor(settings->saveVideoScale(0));
    EXPECT_EQ(stored()["videoScale"], 0.0);
}

TEST_F(AppSettingsTest, ADamagedFileIsKeptUntilAnAccessIsConfigured)
{
    put("{\"radio\":");
    auto settings = loaded();
    EXPECT_TRUE(settings->radio);
    EXPECT_FALSE(QCoro::waitFor(settings->saveRadio(false))) << "nothing was written";
    QFile f(file());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("{\"radio\":"));
    f.close();

    settings->xtreamHost = QStringLiteral("http://tv.example");
    settings->xtreamUsername = QStringLiteral("anna");
    settings->xtreamPassword = QStringLiteral("pw");
    EXPECT_TRUE(QCoro::waitFor(settings->saveRadio(false)));
    EXPECT_EQ(stored()["radio"], false);

    // A store that never learned its file writes nothing either.
    AppSettings unloaded(&m_clock);
    EXPECT_FALSE(QCoro::waitFor(unloaded.saveRadio(false)));
}

TEST_F(AppSettingsTest, AFreshInstallationGetsItsFileWithTheFirstSave)
{
    auto settings = loaded();
    EXPECT_FALSE(QFile::exists(file()));
    EXPECT_EQ(settings->anzeigeNameEffektiv(), QStringLiteral("Tolvek"));
    EXPECT_FALSE(settings->tmdbKeyConfigured());
    QCoro::waitFor(settings->saveTmdbKey(QStringLiteral("HIER_TMDB_KEY_EINTRAGEN")));
    EXPECT_FALSE(settings->tmdbKeyConfigured());
    const Json out = stored();
    EXPECT_EQ(out.size(), 62u);
    EXPECT_EQ(out["recordingsPath"], nullptr);
    EXPECT_EQ(out["trailerYoutubeOk"], nullptr);
    EXPECT_EQ(out["playerVolume"], 100.0);
    EXPECT_EQ(out["sourceKind"], "xtream");
}

TEST_F(AppSettingsTest, ARepairWrittenAtLoadLandsAlsoWhenTheStoreIsGoneBeforeIt)
{
    put(R"({"xtreamHost":"tv.example/","playlists":[{"id":"a","host":"tv.example/"}],"activePlaylistId":"a"})");
    loaded(); // the store goes away while its write is still queued
    // A read is queued behind that write.
    ASSERT_TRUE(QCoro::waitFor(readSafe(file(), [](const QString &) { return true; })).content);
    EXPECT_EQ(stored()["xtreamHost"], "http://tv.example");
    EXPECT_EQ(stored()["playlists"][0]["host"], "http://tv.example");
}

} // namespace
