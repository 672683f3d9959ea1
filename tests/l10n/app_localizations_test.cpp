/*
 * Checks that texts come out in the right language, from the language tag down to the single
 * message. Tags are first looked up directly, then through a scope set on a root widget, which the
 * widgets below find by way of their parents and which tells them of a language change. Last, the
 * compiled catalogue is asked for every sample and compared with the JSON tables in the source
 * tree, so a message answering with another key's or language's text is noticed.
 */
#include "l10n/app_localizations.h"
#include "l10n/message_forms.h"
#include "l10n/message_samples.h"
#include "support/build_paths.h"

#include <QFile>
#include <QLabel>
#include <QWidget>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <stdexcept>

using namespace tolvek;
using namespace Qt::Literals::StringLiterals;

namespace {

// Both "-" and "_" separate the parts of a tag, and letter case does not matter. The old code "mo"
// is mapped to "ro", while "nb" stays as it is.
TEST(LookupL, TakesTheNormalisedLanguageCodeAndIgnoresRegionAndScript)
{
    const std::pair<QString, QString> cases[] = {
        {u"fr-CA"_s, u"fr"_s}, {u"zh-Hant-TW"_s, u"zh"_s}, {u"de_DE"_s, u"de"_s},
        {u"mo"_s, u"ro"_s},    {u"nb-NO"_s, u"nb"_s},      {u"EN"_s, u"en"_s},
    };
    for (const auto &[tag, name] : cases)
        EXPECT_EQ(lookupL(tag).localeName(), name) << tag.toStdString();
}

// Not every old or general code is mapped: "no" does not become "nb". The message must hold the
// tag in quotes, so an empty tag shows as "".
TEST(LookupL, RefusesLanguagesOutsideTheCatalogueNamingTheLocale)
{
    for (const QString &tag : {u"no"_s, u"iw"_s, u"xx-YY"_s, QString()}) {
        EXPECT_FALSE(isSupportedLocale(tag));
        try {
            lookupL(tag);
            ADD_FAILURE() << "accepted " << tag.toStdString();
        } catch (const std::invalid_argument &e) {
            EXPECT_NE(std::string(e.what()).find('"' + tag.toStdString() + '"'), std::string::npos) << e.what();
        }
    }
}

// A screen that reads its text from the catalogue and re-reads it on a language change.
class TitleWidget : public QWidget
{
public:
    // The base class gets the parent first, so the scope can already be found when retranslate()
    // runs here. Without a scope above the parent, L::of would throw.
    explicit TitleWidget(QWidget *parent) : QWidget(parent), m_label(new QLabel(this)) { retranslate(); }

    QLabel *m_label;
    int m_changes = 0;

protected:
    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::LanguageChange) {
            ++m_changes;
            retranslate();
        }
        QWidget::changeEvent(event);
    }

private:
    void retranslate() { m_label->setText(L::of(this).sportAuswahlSpiele(3)); }
};

TEST(LocalizationScope, OpenScreensReReadTheirTextsInPlaceWhenTheLanguageChanges)
{
    QWidget root;
    setLocalizationScope(&root, u"de"_s);
    auto *screen = new TitleWidget(new QWidget(&root));
    EXPECT_EQ(screen->m_label->text(), u"3 Partien"_s);

    setLocalizationScope(&root, u"it-IT"_s);
    EXPECT_EQ(screen->m_label->text(), u"3 partite"_s);
    EXPECT_EQ(L::of(screen->m_label).localeName(), u"it"_s);
    EXPECT_EQ(screen->m_changes, 1);

    // "it-IT" and "it" are the same language once normalised, so setting the scope again sends no
    // second change event.
    setLocalizationScope(&root, u"it"_s);
    EXPECT_EQ(screen->m_changes, 1);
}

TEST(LocalizationScope, OutsideAnyScopeThereIsNoCatalogue)
{
    QWidget orphan;
    EXPECT_FALSE(L::tryOf(&orphan).has_value());
    EXPECT_THROW(L::of(&orphan), std::logic_error);
}

// A missing file gives an empty object, so the completeness test reports the lacking key instead
// of a parse error. Broken JSON still throws.
nlohmann::json readTable(const QString &area, const QString &file)
{
    QFile f(test::sourceDir() + u"/src/app/l10n/texts/"_s + area + u'/' + file + u".json"_s);
    if (!f.open(QIODevice::ReadOnly))
        return nlohmann::json::object();
    return nlohmann::json::parse(f.readAll().toStdString());
}

// The text a table should answer for the sample values: integers 1 (so plural keys take their one form),
// decimals 3, texts "<name>".
QString expectedSample(const L &l, const nlohmann::json &schemaEntry, const nlohmann::json &text)
{
    // A plural text is put together as before, form and after. The sample count is 1, so the "one"
    // form is taken.
    QString templ;
    if (text.is_object()) {
        templ = QString::fromStdString(text.value("before", "") + text.at("one").get<std::string>() +
                                       text.value("after", ""));
    } else {
        templ = QString::fromStdString(text.get<std::string>());
    }
    // Fills in the sample values: {where} becomes "<where>", an int becomes 1, and a decimal is
    // written the way the table's language does.
    for (const auto &param : schemaEntry.value("params", nlohmann::json::array())) {
        const QString name = QString::fromStdString(param.at("name").get<std::string>());
        const std::string kind = param.at("kind").get<std::string>();
        const QString value = kind == "int"       ? u"1"_s
                              : kind == "decimal" ? formatDecimal(*catalogueLanguage(l.localeName()), 3.0)
                                                  : u'<' + name + u'>';
        templ.replace(u'{' + name + u'}', value);
    }
    return templ;
}

// Only languages that a sample names as complete are compared; others may answer in the fallback
// language. The ASSERT ends the whole test at the first lacking key, as texts.at(key) further down
// would throw.
TEST(Completeness, EveryKeyOfEveryCompleteLanguageAnswersItsOwnText)
{
    for (size_t i = 0; i < kLanguageCount; ++i) {
        const QString language = languageCode(static_cast<Language>(i));
        const L table = lookupL(language);
        for (const message_samples::Sample &sample : message_samples::answerAll(table)) {
            if (!sample.complete.contains(language))
                continue;
            const nlohmann::json texts = readTable(sample.area, language);
            const std::string key = sample.key.toStdString();
            ASSERT_TRUE(texts.contains(key)) << language.toStdString() << " lacks " << key;
            const nlohmann::json schema = readTable(sample.area, u"schema"_s);
            nlohmann::json schemaEntry;
            for (const auto &entry : schema.at("keys")) {
                if (entry.at("key") == key)
                    schemaEntry = entry;
            }
            EXPECT_EQ(sample.text, expectedSample(table, schemaEntry, texts.at(key)))
                << language.toStdString() << " " << key;
        }
    }
}

} // namespace
