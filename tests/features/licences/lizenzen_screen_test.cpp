// The licence page with the notices of this build, in the user's language, by pointer and by the remote.

#include "core/config/fremde_lizenzen.h"
#include "features/settings/lizenzen_screen.h"
#include "features/shared/lade_ring.h"
#include "features/shared/scroll_text.h"
#include "l10n/app_localizations.h"
#include "root/navigator.h"
#include "support/app_root.h"
#include "support/screen_harness.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace tolvek;
using namespace tolvek::test;
using namespace Qt::StringLiterals;

namespace {

// Words a notice must never show in a language: the other language's words and umlauts spelt out.
const QStringList kDeutschUmschrieben{u"spaeter"_s,        u"unveraendert"_s, u"massgeblich"_s,
                                      u"vollstaendig"_s,   u"erhaeltlich"_s,  u"fuer"_s,
                                      u"Schluesselbund"_s, u"Spielplaene"_s,  u"Sportfuehrer"_s};
const QStringList kDeutscheWoerter{u"nutzt"_s, u"Bibliothek"_s, u"Quelltext"_s, u"unter der"_s};

class LizenzenTest : public ::testing::Test
{
public:
    LizenzenTest() = default;
    explicit LizenzenTest(ScreenHarness::Tv tv) : h(tv) {}

    static void SetUpTestSuite()
    {
        fremdeLizenzenAnmelden();
        webEngineLizenzAnmelden();
    }

    // The page in `sprache`: with `alle` once every notice is set, else once the first long one has the focus.
    LizenzenScreen *oeffnen(const QString &sprache, bool alle = true)
    {
        showAppRoot(
            h, [](QWidget *parent) { return new QWidget(parent); }, sprache);
        Navigator::instance().push([](QWidget *parent) { return new LizenzenScreen(parent); });
        auto *seite = qobject_cast<LizenzenScreen *>(Navigator::instance().top());
        EXPECT_NE(seite, nullptr);
        if (!seite)
            return nullptr;
        if (alle) {
            const qsizetype anzahl = FremdeLizenzen::anzahl();
            EXPECT_TRUE(QTest::qWaitFor([&] { return seite->findChildren<ScrollText *>().size() == anzahl; }, 60'000));
        } else {
            EXPECT_TRUE(QTest::qWaitFor([&] { return h.focusLabel().startsWith(u"lizenz-text-"_s); }, 30'000));
        }
        h.waitForFrames();
        return seite;
    }
    static QString kopf(const LizenzenScreen *seite) { return seite->findChild<QLabel *>(u"lizenzen-name"_s)->text(); }
    static QStringList pakete(const LizenzenScreen *seite)
    {
        QStringList namen;
        for (const QLabel *l : seite->findChildren<QLabel *>(u"lizenz-pakete"_s))
            namen << l->text();
        return namen;
    }
    // What each notice says before its licence text.
    static QStringList einleitungen(const LizenzenScreen *seite)
    {
        QStringList texte;
        for (const ScrollText *block : seite->findChildren<ScrollText *>())
            texte << block->text().section(u"\n\n"_s, 0, 0);
        return texte;
    }

    ScreenHarness h;
};

class LizenzenScreenTest : public LizenzenTest
{};

class LizenzenTvTest : public LizenzenTest
{
public:
    LizenzenTvTest() : LizenzenTest(ScreenHarness::kTv) {}
};

// On English screens the notices and the tagline are English; every library the program links is named, Fontconfig
// among them.
TEST_F(LizenzenScreenTest, TheNoticesSpeakEnglishOnEnglishScreens)
{
    LizenzenScreen *seite = oeffnen(u"en"_s);
    ASSERT_NE(seite, nullptr);
    EXPECT_EQ(kopf(seite), "Tolvek · Your TV. Your lists.");
    const QStringList namen = pakete(seite);
    EXPECT_TRUE(namen.contains(u"Fontconfig"_s)) << namen.join(u" | "_s).toStdString();
    EXPECT_TRUE(namen.contains(u"Sports data"_s));
    EXPECT_TRUE(namen.contains(u"Trademarks"_s));
    for (const QString &text : einleitungen(seite)) {
        for (const QString &wort : kDeutschUmschrieben + kDeutscheWoerter)
            EXPECT_FALSE(text.contains(wort)) << wort.toStdString() << " in: " << text.toStdString();
    }
    EXPECT_TRUE(einleitungen(seite).first().startsWith(u"Tolvek uses the system’s FFmpeg"_s))
        << einleitungen(seite).first().toStdString();
    h.savePicture(u"licences_en"_s);
}

// On German screens the notices are German with their umlauts; the tagline is the German one.
TEST_F(LizenzenScreenTest, TheNoticesSpeakGermanWithUmlautsOnGermanScreens)
{
    LizenzenScreen *seite = oeffnen(u"de"_s);
    ASSERT_NE(seite, nullptr);
    EXPECT_EQ(kopf(seite), "Tolvek · Dein Fernsehen. Deine Listen.");
    const QStringList namen = pakete(seite);
    EXPECT_TRUE(namen.contains(u"Fontconfig"_s));
    EXPECT_TRUE(namen.contains(u"Sportdaten"_s));
    const QString alles = einleitungen(seite).join(u'\n');
    for (const QString &wort : kDeutschUmschrieben)
        EXPECT_FALSE(alles.contains(wort)) << wort.toStdString();
    for (const QString &wort : {u"später"_s, u"für"_s, u"maßgeblich"_s, u"Schlüsselbund"_s})
        EXPECT_TRUE(alles.contains(wort)) << wort.toStdString();
    h.savePicture(u"licences_de"_s);
}

// By the remote the first long notice takes the focus, and Down goes on through the notices.
void perFernbedienung(LizenzenTest &t, const QString &sprache, const QString &kopfzeile)
{
    LizenzenScreen *seite = t.oeffnen(sprache, false);
    ASSERT_NE(seite, nullptr);
    EXPECT_EQ(LizenzenTest::kopf(seite), kopfzeile);
    EXPECT_TRUE(t.h.focusLabel().startsWith(u"lizenz-text-"_s)) << t.h.focusLabel().toStdString();
    t.h.press(Qt::Key_Down);
    EXPECT_TRUE(t.h.focusLabel().startsWith(u"lizenz-text-"_s)) << t.h.focusLabel().toStdString();
    t.h.savePicture(u"licences_%1_tv"_s.arg(sprache));
}

TEST_F(LizenzenTvTest, TheRemoteReadsTheEnglishNotices)
{
    perFernbedienung(*this, u"en"_s, u"Tolvek · Your TV. Your lists."_s);
}

TEST_F(LizenzenTvTest, TheRemoteReadsTheGermanNotices)
{
    perFernbedienung(*this, u"de"_s, u"Tolvek · Dein Fernsehen. Deine Listen."_s);
}

} // namespace
