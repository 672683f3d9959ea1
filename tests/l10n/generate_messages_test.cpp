/*
 * Runs the Python generator for message texts on small tables and checks what it accepts, writes
 * and refuses. catalogue() joins several areas into one set of files, and generate() puts them
 * into a temporary folder, starts the script and hands back exit code, error output and the
 * generated source. The fault cases go through one run together, each as an area of its own. The
 * last test uses the script's other mode and compares its plural categories with those of ICU.
 */
#include "support/build_paths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unicode/locid.h>
#include <unicode/plurrule.h>

#include <map>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// The tables of one area, valid as they are; each fault case replaces one of its files. Keys start with
// the area's name so that every case can be its own area of one catalogue.
std::map<QString, QByteArray> validArea()
{
    // Russian leaves out most keys here, which is allowed because catalogue() does not name it as
    // complete. The parameter of xPath is marked unused, so its texts need not show it.
    return {
        {u"schema.json"_s, R"({"keys": [
            {"key": "xTitle"},
            {"key": "xCount", "params": [{"name": "count", "kind": "int"}]},
            {"key": "xFound", "params": [{"name": "count", "kind": "int"}, {"name": "where", "kind": "text"}],
             "plural": "count"},
            {"key": "xPath", "params": [{"name": "folder", "kind": "text", "unused": true}]}]})"},
        {u"en.json"_s, R"({"xTitle": "Title", "xCount": "{count} items",
            "xFound": {"one": "One item in {where}", "other": "{count} items in {where}", "after": "."},
            "xPath": "Default folder"})"},
        {u"de.json"_s, R"({"xTitle": "Titel", "xCount": "{count} Dinge",
            "xFound": {"one": "Ein Ding in {where}", "other": "{count} Dinge in {where}"},
            "xPath": "Standardordner"})"},
        {u"ru.json"_s, R"({"xFound": {"one": "{where}: {count}", "few": "{where}: {count}",
            "many": "{where}: {count}", "other": "{where}: {count}"}})"},
    };
}

// Gives each area its own folder and key prefix: in area 0 "xTitle" becomes "a0Title". The
// replacement looks for a quote followed by x, so it also changes a value that starts with x, such
// as the text "x" in some fault cases. No check depends on such a value.
std::map<QString, QByteArray> catalogue(const std::vector<std::map<QString, QByteArray>> &areas)
{
    std::map<QString, QByteArray> files;
    QStringList names;
    for (size_t i = 0; i < areas.size(); ++i) {
        const QString area = u"a"_s + QString::number(i);
        names.append(u'"' + area + u'"');
        for (const auto &[name, content] : areas[i])
            files[u"texts/"_s + area + u'/' + name] = QByteArray(content).replace("\"x", "\"" + area.toUtf8());
    }
    files[u"texts/catalogue.json"_s] = R"({"languages": ["de", "en", "fr", "pl", "ru"], "complete": ["en", "de"],
        "fallback": "en", "areas": [)" +
                                       names.join(u',').toUtf8() + "]}";
    // Each area's "{count} items" puts the count where no word agrees with it in these tables.
    QStringList exceptions;
    // Without an entry here xCount would be refused, as it shows a number but has no plural forms.
    // The xAge fault case relies on having no entry.
    for (size_t i = 0; i < areas.size(); ++i)
        exceptions.append(u"\"a%1Count\": \"a count before a unit\""_s.arg(i));
    files[u"texts/count_exceptions.json"_s] = "{" + exceptions.join(u", "_s).toUtf8() + "}";
    return files;
}

struct GeneratorRun
{
    int exitCode = -1;
    QString errors;
    bool wroteSources = false;
    QString source;
};

// The temporary folder is deleted on return, so the generated source is read into the result
// before that. Whether the file could be opened serves as the sign that sources were written at
// all; a run that stops on faults must leave none.
GeneratorRun generate(const std::map<QString, QByteArray> &files)
{
    QTemporaryDir dir;
    for (const auto &[name, content] : files) {
        QDir(dir.path()).mkpath(QFileInfo(dir.filePath(name)).path());
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::WriteOnly))
            f.write(content);
    }
    QProcess process;
    process.start(u"python3"_s, {tolvek::test::sourceDir() + u"/src/app/l10n/generate_messages.py"_s,
                                 dir.filePath(u"texts"_s), dir.filePath(u"out"_s)});
    process.waitForFinished(60000);
    QFile source(dir.filePath(u"out/message_texts.cpp"_s));
    const bool wrote = source.open(QIODevice::ReadOnly);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardError()), wrote,
            wrote ? QString::fromUtf8(source.readAll()) : QString()};
}

TEST(GenerateMessages, AcceptsValidTables)
{
    // The same tables twice, as areas 0 and 1, must not clash, because their keys differ by the
    // prefix.
    const GeneratorRun run = generate(catalogue({validArea(), validArea()}));
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_TRUE(run.wroteSources);
}

// A language still without a text shows English, counted by English rules: French puts 0 with 1, which
// would turn "0 items" into "One item".
TEST(GenerateMessages, MissingTextsAnswerInTheFallbackLanguageWithItsOwnCounting)
{
    auto area = validArea();
    // French is in the language list but not complete, so a table with only a title is valid and
    // the other texts fall back.
    area[u"fr.json"_s] = R"({"xTitle": "Titre"})";
    const GeneratorRun run = generate(catalogue({area}));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const qsizetype start = run.source.indexOf(u"QString MessageTexts::a0Found("_s);
    ASSERT_GE(start, 0);
    // Cuts out the one function, up to the closing brace at the start of a line, so that a case in
    // another function cannot satisfy or break the checks. French must be absent here, yet present
    // in the title function, where it has a text.
    const QString found = run.source.mid(start, run.source.indexOf(u"\n}\n"_s, start) - start);
    EXPECT_TRUE(found.contains(u"case Language::De:"_s)) << found.toStdString();
    EXPECT_FALSE(found.contains(u"case Language::Fr:"_s)) << found.toStdString();
    EXPECT_TRUE(found.contains(u"choosePluralForm(Language::En, count"_s)) << found.toStdString();
    const qsizetype title = run.source.indexOf(u"QString MessageTexts::a0Title("_s);
    EXPECT_TRUE(run.source.mid(title, 400).contains(u"case Language::Fr:"_s));
}

TEST(GenerateMessages, FaultyTablesStopTheBuildNamingFileAndKey)
{
    // In the expected error "$" stands for the area's name, which is also the key prefix. In the
    // first case, area 0, "$/de.json: $Title: duplicate key" becomes "a0/de.json: a0Title:
    // duplicate key".
    struct Case
    {
        QString file;
        QByteArray content;
        QString error;
    };
    // Each content replaces one file of an otherwise valid area. It may break further rules
    // besides the one named: the German tables here also leave out xPath, which a complete
    // language needs. That does no harm, as the test looks for the named error among all that are
    // reported.
    const Case cases[] = {
        {u"de.json"_s, R"({"xTitle": "Titel", "xTitle": "Name", "xCount": "{count}", "xFound": {"one": "{where}",
            "other": "{count} {where}"}})",
         u"$/de.json: $Title: duplicate key"_s},
        {u"de.json"_s, R"({"xTitle": "T", "xCount": "{anzahl} Dinge", "xFound": {"one": "{where}",
            "other": "{count} {where}"}})",
         u"$/de.json: $Count: unknown placeholder {anzahl}"_s},
        {u"de.json"_s, R"({"xTitle": "T", "xCount": "Dinge", "xFound": {"one": "{where}",
            "other": "{count} {where}"}})",
         u"$/de.json: $Count: missing placeholders {count}"_s},
        {u"de.json"_s, R"({"xTitle": "T", "xCount": "{count}", "xFound": {"one": "{where}",
            "other": "{count}"}})",
         u"$/de.json: $Found: missing placeholder {where} in form other"_s},
        {u"de.json"_s, R"({"xTitle": "T", "xCount": "{count}", "xFound": {"one": "{where}", "several": "x",
            "other": "{count} {where}"}})",
         u"$/de.json: $Found: bad plural category 'several'"_s},
        {u"de.json"_s, R"({"xTitle": "T", "xCount": "{count}", "xFound": {"one": "{where}", "few": "{where}",
            "other": "{count} {where}"}})",
         u"$/de.json: $Found: plural category 'few' never applies in de"_s},
        {u"de.json"_s, R"({"xTitle": "T", "xCount": "{count}", "xFound": {"other": "{count} {where}"}})",
         u"$/de.json: $Found: plural form \"one\" is missing"_s},
        {u"de.json"_s, R"({"xTitle": "T", "xCount": "{count}"})",
         u"$/de.json: $Found: text missing in a complete language"_s},
        {u"de.json"_s, R"({"xTitle": "T {", "xCount": "{count}", "xFound": {"one": "{where}",
            "other": "{count} {where}"}})",
         u"$/de.json: $Title: stray brace"_s},
        {u"ru.json"_s, R"({"xLost": "x"})", u"$/ru.json: $Lost: key is not in $/schema.json"_s},
        // A value the callers pass but no text may show.
        {u"ru.json"_s, R"({"xPath": "{folder}"})",
         u"$/ru.json: $Path: placeholder {folder} of a parameter marked unused"_s},
        {u"schema.json"_s, R"({"keys": [{"key": "xTitle"}, {"key": "xTitle"}]})",
         u"$/schema.json: $Title: duplicate key"_s},
        {u"schema.json"_s, R"({"keys": [{"key": "xTitle", "params": [{"name": "n", "kind": "float"}]}]})",
         u"$/schema.json: $Title: parameter n: unknown kind 'float'"_s},
        // An area may require every language of the catalogue, not only the complete ones.
        {u"schema.json"_s, R"({"complete": "all", "keys": [{"key": "xTitle"}]})",
         u"$/ru.json: $Title: text missing in a complete language"_s},
        {u"schema.json"_s, R"({"complete": ["ru", "zz"], "keys": [{"key": "xTitle"}]})",
         u"$/schema.json: complete language 'zz' is not in the language list"_s},
        {u"schema.json"_s, R"({"keys": [{"key": "xTitle", "params": [{"name": "n", "kind": "int"},
            {"name": "n", "kind": "text"}]}]})",
         u"$/schema.json: $Title: parameter n appears twice"_s},
        // Counts are whole numbers: each category that a whole count reaches needs its form ("2 plików").
        {u"pl.json"_s, R"({"xFound": {"one": "{count} plik w {where}", "other": "{count} plików w {where}"}})",
         u"$/pl.json: $Found: plural form \"few\" is missing: pl uses it for 2, 3, 4, 22, …"_s},
        // A message that shows a count without plural forms and without a reason why its words never change.
        {u"schema.json"_s, R"({"keys": [{"key": "xTitle"}, {"key": "xCount", "params": [{"name": "count", "kind": "int"}]},
            {"key": "xAge", "params": [{"name": "age", "kind": "int"}]}]})",
         u"$/schema.json: $Age: shows the number {age} but gives no plural forms"_s},
        // French puts 0 with 1, so its one form serves two counts and must show which.
        {u"fr.json"_s, R"({"xFound": {"one": "Un élément dans {where}", "many": "{count} d’éléments dans {where}",
            "other": "{count} éléments dans {where}"}})",
         u"$/fr.json: $Found: missing placeholder {count} in form one (it serves 0, 1)"_s},
    };
    // One run covers all cases, so the generator has to go on after a fault and report those of
    // every area. A new case is added to the end of the table or anywhere in it; its area number
    // follows from its place.
    std::vector<std::map<QString, QByteArray>> areas;
    for (const Case &c : cases) {
        areas.push_back(validArea());
        areas.back()[c.file] = c.content;
    }
    // A single fault is enough to hold back the sources of the whole catalogue, not only those of
    // the area it is in.
    const GeneratorRun run = generate(catalogue(areas));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_FALSE(run.wroteSources);
    for (size_t i = 0; i < areas.size(); ++i) {
        const QString area = u"a"_s + QString::number(i);
        const QString error = QString(cases[i].error).replace(u"$"_s, area);
        EXPECT_TRUE(run.errors.contains(error)) << error.toStdString() << "\n" << run.errors.toStdString();
    }
}

// The checks above rest on the generator's own rules for whole counts; they must be ICU's, with European
// Portuguese for "pt".
TEST(GenerateMessages, RulesForWholeCountsAreIcus)
{
    // Each code is passed to the script as an argument and also serves as the key of the ICU rules
    // below, so both sides work on the same set.
    const QStringList languages = {u"ar"_s, u"cs"_s, u"da"_s, u"de"_s, u"el"_s, u"en"_s, u"es"_s, u"fi"_s,
                                   u"fr"_s, u"hi"_s, u"hu"_s, u"it"_s, u"ja"_s, u"ko"_s, u"nb"_s, u"nl"_s,
                                   u"pl"_s, u"pt"_s, u"ro"_s, u"ru"_s, u"sv"_s, u"tr"_s, u"uk"_s, u"zh"_s};
    QList<qint64> counts;
    for (qint64 n = 0; n < 2000; ++n)
        counts.append(n);
    // The large counts are needed because some languages, French among them, have a category of
    // their own for whole millions, which the numbers below 2000 do not reach.
    counts << 999999 << 1000000 << 1000001 << 2000000 << 10000000 << 123000000;
    QByteArray input;
    for (qint64 n : counts)
        input += QByteArray::number(n) + '\n';

    QProcess process;
    process.start(u"python3"_s, QStringList{tolvek::test::sourceDir() + u"/src/app/l10n/generate_messages.py"_s,
                                            u"--plural-categories"_s} +
                                    languages);
    process.write(input);
    // Closes the script's standard input, so that it sees the end of the counts and does not wait
    // for more.
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(60000));
    const QList<QByteArray> lines = process.readAllStandardOutput().split('\n');

    std::map<QString, std::unique_ptr<icu::PluralRules>> rules;
    for (const QString &language : languages) {
        UErrorCode status = U_ZERO_ERROR;
        // ICU's plain "pt" follows Brazilian usage, where 0 counts as singular like 1. "pt_PT"
        // keeps the singular for 1 alone, so 0 would differ if the plain code were used.
        const QByteArray locale = language == u"pt" ? "pt_PT" : language.toLatin1();
        // forLocale hands over ownership of the rules, so they go straight into a unique_ptr. The
        // status has to be checked before they are used.
        rules[language].reset(icu::PluralRules::forLocale(icu::Locale(locale.constData()), status));
        ASSERT_TRUE(U_SUCCESS(status)) << locale.constData();
    }
    qsizetype compared = 0;
    for (const QByteArray &line : lines) {
        const QList<QByteArray> fields = line.split(' ');
        // A line reads language, count, category. Splitting at line ends leaves an empty last
        // piece, which is skipped here like anything else without three fields.
        if (fields.size() != 3)
            continue;
        const QString language = QString::fromLatin1(fields[0]);
        std::string icuCategory;
        rules.at(language)->select(fields[1].toDouble()).toUTF8String(icuCategory);
        EXPECT_EQ(fields[2].toStdString(), icuCategory) << fields[0].constData() << " " << fields[1].constData();
        ++compared;
    }
    // Skipped lines would otherwise pass unnoticed: with no output at all, the loop would compare
    // nothing and find no difference. Expected are 24 languages times 2006 counts, that is 48,144
    // comparisons.
    EXPECT_EQ(compared, languages.size() * counts.size());
}

} // namespace
