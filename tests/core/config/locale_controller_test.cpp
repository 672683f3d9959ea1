/*
 * Checks how the interface language is found and what follows from it. An explicit choice wins,
 * then the first supported system language, then English; the result also decides the TMDB query
 * languages and the texts that widgets look up. All tests share the LocaleController singleton, so
 * SetUp gives it an empty in-memory store, no choice and German as system language, and TearDown
 * removes choice and system languages again.
 */
#include "core/config/locale_controller.h"
#include "l10n/app_localizations.h"

#include <QLabel>
#include <QSignalSpy>
#include <QWidget>
#include <gtest/gtest.h>

using namespace tolvek;
using namespace Qt::Literals::StringLiterals;

namespace {

class LocaleControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto store = std::make_unique<InMemoryLanguageChoiceStore>();
        // The pointer is taken before the move, because the controller owns the store afterwards.
        // It stays usable until another store is set.
        m_store = store.get();
        controller().setChoiceStore(std::move(store));
        controller().setChoice(QString());
        setSystem({u"de-DE"_s});
    }
    void TearDown() override
    {
        controller().setChoice(QString());
        controller().setSystemLanguages([] { return QStringList(); });
    }

    static LocaleController &controller() { return LocaleController::instance(); }
    void setSystem(const QStringList &languages)
    {
        // The list is captured by value, since the controller calls the function later, when the
        // argument may be gone.
        controller().setSystemLanguages([languages] { return languages; });
    }

    InMemoryLanguageChoiceStore *m_store = nullptr;
};

TEST_F(LocaleControllerTest, ResolvesTheChoiceOrTheFirstSupportedSystemLanguageOrEnglish)
{
    struct Case
    {
        QString choice;
        QStringList system;
        QString expected;
    };
    // Regions are cut off ("fr-CA" gives "fr") and the old code "mo" maps to "ro". "iw" and the
    // general "no" lead to no supported language, so the search moves on to the next entry; only
    // "nb" selects Norwegian.
    const Case cases[] = {
        {{}, {u"fr-CA"_s, u"de-DE"_s}, u"fr"_s},
        {{}, {u"sw"_s, u"ko"_s}, u"ko"_s},
        {{}, {u"sw"_s, u"xx-XX"_s}, u"en"_s},
        {{}, {}, u"en"_s},
        {{}, {u"mo"_s}, u"ro"_s},
        {{}, {u"iw-IL"_s, u"da"_s}, u"da"_s},
        {{}, {u"no"_s, u"sv-SE"_s}, u"sv"_s},
        {{}, {u"nb-NO"_s}, u"nb"_s},
        {u"it"_s, {u"de-DE"_s}, u"it"_s},
    };
    for (const Case &c : cases) {
        controller().setChoice(c.choice);
        // resolve() works on the list it is given and effective() on the registered system
        // languages; both must agree.
        EXPECT_EQ(controller().resolve(c.system), c.expected) << c.system.join(u',').toStdString();
        setSystem(c.system);
        EXPECT_EQ(controller().effective(), c.expected);
    }
}

TEST_F(LocaleControllerTest, AStoredCodeOutsideTheCatalogueIsNoChoice)
{
    const std::pair<QString, QString> cases[] = {
        {u"de"_s, u"de"_s},   {QString(), QString()}, {u"no"_s, QString()},
        {u"xx"_s, QString()}, {u"mo"_s, u"ro"_s},     {u"DE"_s, u"de"_s},
    };
    for (const auto &[stored, choice] : cases) {
        // Starting from Italian shows that load() really clears the choice for an unknown code and
        // does not just leave it empty.
        controller().setChoice(u"it"_s);
        m_store->storeLanguage(stored);
        controller().load();
        EXPECT_EQ(controller().choice(), choice) << stored.toStdString();
    }
    setSystem({u"no-NO"_s});
    m_store->storeLanguage(u"no"_s);
    controller().load();
    EXPECT_EQ(controller().effective(), u"en"_s);
}

TEST_F(LocaleControllerTest, StoringAChoiceKeepsItAndNotifiesOncePerChange)
{
    QSignalSpy changed(&controller(), &LocaleController::changed);
    controller().storeChoice(u"pl"_s);
    // Storing the same code again changes nothing, so the signal count stays at 1.
    controller().storeChoice(u"pl"_s);
    EXPECT_EQ(m_store->storedLanguage(), u"pl"_s);
    EXPECT_EQ(changed.count(), 1);
    controller().storeChoice(QString());
    EXPECT_EQ(m_store->storedLanguage(), QString());
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(LocaleControllerTest, NamesAndFilmDataLanguages)
{
    EXPECT_EQ(LocaleController::labelFor(u"xx"_s), u"xx"_s);
    EXPECT_EQ(LocaleController::labelFor(u"nb"_s), u"Norsk"_s);
    EXPECT_EQ(LocaleController::pickerLanguages().size(), 24);

    // English follows as the second video language and is not repeated when it is the choice
    // itself. The "null" entry asks TMDB for videos without a language as well.
    const std::tuple<QString, QString, QString> cases[] = {
        {u"de"_s, u"de-DE"_s, u"de,en,null"_s},
        {u"en"_s, u"en-US"_s, u"en,null"_s},
        {u"el"_s, u"el-GR"_s, u"el,en,null"_s},
        {u"nb"_s, u"nb-NO"_s, u"nb,en,null"_s},
    };
    for (const auto &[choice, language, videos] : cases) {
        controller().setChoice(choice);
        EXPECT_EQ(controller().tmdbLanguage(), language);
        EXPECT_EQ(controller().tmdbVideoLanguages(), videos);
    }
}

TEST_F(LocaleControllerTest, AKeptScopeFollowsTheChoiceWithoutRebuilding)
{
    QWidget root;
    controller().keepScopeCurrent(&root);
    // The label is created after the scope was set up and finds it through its parent. It stays
    // the same object across the change, so its next lookup alone has to yield Italian.
    auto *label = new QLabel(&root);
    EXPECT_EQ(L::of(label).localeName(), u"de"_s);

    controller().setChoice(u"it"_s);
    EXPECT_EQ(L::of(label).sportAuswahlSpiele(2), u"2 partite"_s);
}

} // namespace
