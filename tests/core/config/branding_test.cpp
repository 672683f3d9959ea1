/*
 * Checks how a branding file is read and how its defaults enter the user's settings. read() writes
 * the given JSON to a temporary file and loads it; applyBrandingDefaults then merges the result
 * into an AppSettings. settings() loads a new object on each call, so calling it again shows what
 * was really saved.
 */
#include "core/config/app_settings.h"
#include "core/config/branding.h"
#include "core/utils/mask.h"
#include "support/fake_clock.h"
#include "support/fake_secret_store.h"
#include "support/temp_app_root.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tolvek;

namespace {

class BrandingTest : public ::testing::Test
{
protected:
    // The secret store is shared by the process. A new one per test keeps a key or password saved
    // by one test out of the next.
    void SetUp() override { Geheimfach::instance().setStore(std::make_shared<test::FakeSecretStore>()); }
    // The list of masked secrets is process-wide too and would outlast the fixture.
    void TearDown() override { setMaskSecrets({}); }

    Branding read(const QByteArray &text)
    {
        const QString path = m_dir.filePath(QStringLiteral("branding.json"));
        QFile f(path);
        // The path is reused within a test, so truncating keeps the rest of a longer earlier text
        // out of the new one.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        // Closing writes out the buffer; load() opens the same path by itself and could otherwise
        // read an incomplete file.
        f.close();
        Branding branding;
        QCoro::waitFor(branding.load(path));
        return branding;
    }
    std::unique_ptr<AppSettings> settings()
    {
        auto s = std::make_unique<AppSettings>(&m_clock);
        QCoro::waitFor(s->load());
        return s;
    }

    QTemporaryDir m_dir;
    test::TempAppRoot m_root;
    // The settings hold a pointer to this clock, so it has to outlive them.
    test::FakeClock m_clock;
};

TEST_F(BrandingTest, TheShippedFileAndUnreadableFilesGiveTheUnbrandedProduct)
{
    Branding shipped;
    QCoro::waitFor(shipped.load());
    // Text that is no JSON, an array in place of an object and a name of blanks end in the same
    // defaults as the shipped file.
    for (const Branding &b : {shipped, read("kein json"), read("[1,2]"), read("{\"appName\":\"  \"}")}) {
        EXPECT_EQ(b.appName, QStringLiteral("Tolvek"));
        EXPECT_EQ(b.tagline, Branding::kProductTagline);
        EXPECT_TRUE(b.hiddenDomains.isEmpty());
        EXPECT_FALSE(b.lockDomain);
        EXPECT_FALSE(b.fontFamily().has_value());
    }
}

TEST_F(BrandingTest, TheAddressesAreCappedAndEachHasOneDisplay)
{
    // The list wins over the single hiddenDomain, which then takes the list's first entry. Of the
    // five entries two remain: a.example is trimmed, the number 7 becomes text, the empty one is
    // dropped and the last two fall to the cap. Each remaining address has one display.
    Branding b = read(R"({"hiddenDomain":"ignored.example","hiddenDomains":[" a.example ","",7,"c.example","d.example"],
                          "domainShow":["adresse"," name: Kino ",""],"lockDomain":true})");
    EXPECT_EQ(b.hiddenDomains, (QStringList{QStringLiteral("a.example"), QStringLiteral("7")}));
    EXPECT_EQ(b.hiddenDomain, QStringLiteral("a.example"));
    EXPECT_EQ(b.domainShow, (QStringList{QStringLiteral("adresse"), QStringLiteral("name:Kino")}));
    EXPECT_TRUE(b.lockDomain);

    // An empty list falls back to the single address, and an address without a display gets aus.
    b = read(R"({"hiddenDomain":" main.example ","hiddenDomains":[],"lockDomain":true})");
    EXPECT_EQ(b.hiddenDomains, QStringList{QStringLiteral("main.example")});
    EXPECT_EQ(b.domainShow, QStringList{QStringLiteral("aus")});
    EXPECT_TRUE(b.lockDomain);
}

TEST_F(BrandingTest, OnlyAnExactTrueCountsAndAWrongTypeEndsTheReading)
{
    struct Case
    {
        const char *json;
        std::function<void(const Branding &)> check;
    };
    // Fields are read in a fixed order, and a wrong type stops the reading there: earlier fields
    // keep their values and later ones their defaults. With resellerId as the text "7" the name is
    // kept but accent and updateSection stay empty. Booleans are exempt: anything but true reads
    // as false and the reading goes on.
    const std::vector<Case> cases = {
        {R"({"lockDomain":true})", [](const Branding &b) { EXPECT_FALSE(b.lockDomain) << "no address"; }},
        {R"({"hiddenDomain":"a.example","lockDomain":"true","hasLogo":1,"glass":true,"accent":"gold"})",
         [](const Branding &b) {
             EXPECT_FALSE(b.lockDomain);
             EXPECT_FALSE(b.hasLogo);
             EXPECT_TRUE(b.glass);
             EXPECT_EQ(b.accent, QStringLiteral("gold")) << "a boolean of another type ends nothing";
         }},
        {R"({"appName":" Kino+ ","resellerId":"7","accent":"gold","updateSection":"beta"})",
         [](const Branding &b) {
             EXPECT_EQ(b.appName, QStringLiteral("Kino+"));
             EXPECT_EQ(b.resellerId, 0);
             EXPECT_EQ(b.accent, QString());
             EXPECT_EQ(b.updateSection, QString());
         }},
        {R"({"hiddenDomains":["a.example"],"domainShow":"aus","lockDomain":true})",
         [](const Branding &b) {
             EXPECT_EQ(b.domainShow, QStringList{QStringLiteral("aus")});
             EXPECT_FALSE(b.lockDomain) << "the reading ended before the lock";
         }},
        {R"({"resellerId":7.9,"tmdb":"k","font":"schmal","tagline":null})",
         [](const Branding &b) {
             // The fraction is cut off, not rounded.
             EXPECT_EQ(b.resellerId, 7);
             EXPECT_EQ(b.tmdb, QStringLiteral("k"));
             EXPECT_EQ(b.fontFamily(), QStringLiteral("Arial Narrow"));
             EXPECT_EQ(b.tagline, Branding::kProductTagline);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        c.check(read(c.json));
    }
}

TEST_F(BrandingTest, TheStartTakesTheDefaultsOnlyWhereTheSettingsHaveNone)
{
    Branding b = read(R"({"tmdb":"brand-key","accent":"gold","glass":true})");
    auto s = settings();
    QCoro::waitFor(applyBrandingDefaults(b, *s));
    EXPECT_EQ(s->tmdbApiKey.text(), QStringLiteral("brand-key"));
    EXPECT_EQ(s->accent, QStringLiteral("gold"));
    EXPECT_TRUE(s->glassDesign);

    // The accent from the first brand is still set here, so the second brand may bring neither its
    // accent nor its glass flag.
    s->glassDesign = false;
    QCoro::waitFor(s->saveTmdbKey(QStringLiteral("user-key")));
    s->accent = QStringLiteral("blau");
    QCoro::waitFor(applyBrandingDefaults(read(R"({"tmdb":"other","accent":"rot","glass":true})"), *s));
    EXPECT_EQ(s->tmdbApiKey.text(), QStringLiteral("user-key"));
    EXPECT_EQ(s->accent, QStringLiteral("blau"));
    EXPECT_FALSE(s->glassDesign) << "the glass flag comes only with the accent";

    QCoro::waitFor(s->saveTmdbKey(QStringLiteral("HIER_TMDB_KEY_EINTRAGEN")));
    QCoro::waitFor(applyBrandingDefaults(b, *s));
    EXPECT_EQ(s->tmdbApiKey.text(), QStringLiteral("brand-key")) << "the placeholder counts as none";
}

TEST_F(BrandingTest, ALockedBrandPutsItsAddressBackAtEveryStart)
{
    const Branding b = read(R"({"hiddenDomain":"brand.example","lockDomain":true})");
    auto s = settings();
    QCoro::waitFor(applyBrandingDefaults(b, *s));
    EXPECT_EQ(s->xtreamHost, QStringLiteral("http://brand.example"));
    EXPECT_EQ(s->xtreamAnzeige, QStringList{QStringLiteral("aus")});
    // The display aus hides the address from the customer, although the settings use it.
    EXPECT_EQ(s->hauptAdresseFuerKunde(), QString());

    // The customer enters an address of their own; the new settings object below stands for the
    // next start.
    QCoro::waitFor(s->saveAccess(QStringLiteral("eigene.example"), QStringLiteral("pw"), QStringLiteral("anna")));
    s = settings();
    QCoro::waitFor(applyBrandingDefaults(b, *s));
    EXPECT_EQ(s->xtreamHost, QStringLiteral("http://brand.example"));
    // Only the address is put back. The customer's own login has to survive, or each start would
    // log them out.
    EXPECT_EQ(s->xtreamUsername.text(), QStringLiteral("anna"));
    EXPECT_EQ(s->xtreamPassword.text(), QStringLiteral("pw"));
    // Loaded once more to show that the brand's address was saved and the customer's one is gone
    // from the list.
    EXPECT_EQ(settings()->alleAdressen(), QStringList{QStringLiteral("http://brand.example")});
}

} // namespace
