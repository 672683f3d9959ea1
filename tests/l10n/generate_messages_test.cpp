#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

using namespace Qt::Literals::StringLiterals;

namespace {

// The tables of one area, valid as they are; each fault case replaces one of its files. Keys start with
// the area's name so that every case can be its own area of one catalogue.
std::map<QString, QByteArray> validArea()
{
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
    files[u"texts/catalogue.json"_s] = R"({"languages": ["de", "en", "ru"], "complete": ["en", "de"],
        "fallback": "en", "areas": [)" +
                                       names.join(u',').toUtf8() + "]}";
    return files;
}

struct GeneratorRun
{
    int exitCode = -1;
    QString errors;
    bool wroteSources = false;
};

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
    process.start(u"python3"_s, {QStringLiteral(TOLVEK_SOURCE_DIR "/src/app/l10n/generate_messages.py"),
                                 dir.filePath(u"texts"_s), dir.filePath(u"out"_s)});
    process.waitForFinished(60000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardError()),
            QFile::exists(dir.filePath(u"out/message_texts.cpp"_s))};
}

TEST(GenerateMessages, AcceptsValidTables)
{
    const GeneratorRun run = generate(catalogue({validArea(), validArea()}));
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_TRUE(run.wroteSources);
}

TEST(GenerateMessages, FaultyTablesStopTheBuildNamingFileAndKey)
{
    struct Case
    {
        QString file;
        QByteArray content;
        QString error;
    };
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
    };
    std::vector<std::map<QString, QByteArray>> areas;
    for (const Case &c : cases) {
        areas.push_back(validArea());
        areas.back()[c.file] = c.content;
    }
    const GeneratorRun run = generate(catalogue(areas));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_FALSE(run.wroteSources);
    for (size_t i = 0; i < areas.size(); ++i) {
        const QString area = u"a"_s + QString::number(i);
        const QString error = QString(cases[i].error).replace(u"$"_s, area);
        EXPECT_TRUE(run.errors.contains(error)) << error.toStdString() << "\n" << run.errors.toStdString();
    }
}

} // namespace
