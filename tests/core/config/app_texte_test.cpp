/*
 * Checks that the app's texts follow the language in force, whether it comes from the user's
 * choice or from the system's languages. The tests drive the one process-wide LocaleController, so
 * the fixture resets the choice and the system languages before and after each test.
 */
#include "core/config/app_texte.h"
#include "core/config/locale_controller.h"

#include <gtest/gtest.h>

using namespace tolvek;
using namespace Qt::Literals::StringLiterals;

namespace {

class AppTexteTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        beobachteSprachwechsel();
        // An empty choice leaves the decision to the system languages, here German.
        controller().setChoice(QString());
        setSystem({u"de-DE"_s});
    }
    void TearDown() override
    {
        controller().setChoice(QString());
        controller().setSystemLanguages([] { return QStringList(); });
    }

    static LocaleController &controller() { return LocaleController::instance(); }
    static void setSystem(const QStringList &languages)
    {
        controller().setSystemLanguages([languages] { return languages; });
    }
};

TEST_F(AppTexteTest, FollowsAChangeOfTheChoice)
{
    EXPECT_EQ(AppTexte::texte().sportAuswahlSpiele(4), u"4 Partien"_s);
    controller().setChoice(u"it"_s);
    EXPECT_EQ(AppTexte::sprache(), u"it"_s);
    EXPECT_EQ(AppTexte::texte().sportAuswahlSpiele(4), u"4 partite"_s);
}

TEST_F(AppTexteTest, PicksUpAChangeOfTheSystemLanguagesOnTheNextCall)
{
    EXPECT_EQ(AppTexte::texte().localeName(), u"de"_s);
    // The code mo is answered with the ro texts, without any call beyond changing the list.
    setSystem({u"mo"_s});
    EXPECT_EQ(AppTexte::sprache(), u"ro"_s);
    EXPECT_EQ(AppTexte::texte().localeName(), u"ro"_s);
}

} // namespace
