#include "l10n/app_localizations.h"
#include "l10n/message_forms.h"
#include "l10n/message_plural_samples.h"
#include "support/fixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <functional>

using namespace tolvek;
using namespace Qt::Literals::StringLiterals;

namespace {

// The counts a sample line is taken from: for each form a message gives, the first of these that takes it.
constexpr qint64 kSampleCounts[] = {1, 2, 3, 5, 0, 11, 21, 22, 101, 1000000};

PluralForm formNamed(const QString &name)
{
    static const QHash<QString, PluralForm> forms{{u"zero"_s, PluralForm::Zero}, {u"one"_s, PluralForm::One},
                                                  {u"two"_s, PluralForm::Two},   {u"few"_s, PluralForm::Few},
                                                  {u"many"_s, PluralForm::Many}, {u"other"_s, PluralForm::Other}};
    return forms.value(name, PluralForm::Other);
}

// The sample table of one language: per plural message, one line for each form it gives that a whole count takes,
// "<key> <count>: <text>", line breaks of the text written as \n.
QStringList sampleTable(Language language, const QList<message_samples::PluralSample> &keys)
{
    const L table = lookupL(languageCode(language));
    QStringList lines;
    for (const message_samples::PluralSample &key : keys) {
        PluralForms given;
        for (const QString &form : key.forms.value(languageCode(language)).keys())
            given |= formNamed(form);
        if (!given)
            continue;
        PluralForms shown;
        for (const qint64 count : kSampleCounts) {
            const PluralForm form = choosePluralForm(language, count, given);
            if (shown.testFlag(form))
                continue;
            shown |= form;
            const QString text = key.answer(table, count).replace(u'\n', u"\\n"_s);
            lines.append(key.key + u' ' + QString::number(count) + u": "_s + text);
        }
    }
    return lines;
}

QStringList reviewedTable(Language language)
{
    const QString text = QString::fromUtf8(test::fixture(u"plural_samples/"_s + languageCode(language) + u".txt"_s));
    return text.split(u'\n', Qt::SkipEmptyParts);
}

// The lines that differ, each marked "reviewed:" or "now:", in the order they appear.
QStringList differences(const QStringList &reviewed, const QStringList &now)
{
    QStringList result;
    for (const QString &line : reviewed) {
        if (!now.contains(line))
            result.append(u"reviewed: "_s + line);
    }
    for (const QString &line : now) {
        if (!reviewed.contains(line))
            result.append(u"now: "_s + line);
    }
    return result;
}

// A changed table is written beside the test program for review; once read by someone who speaks the language,
// it replaces tests/fixtures/plural_samples/<language>.txt.
void writeForReview(Language language, const QStringList &lines)
{
    const QString folder = qEnvironmentVariable("TOLVEK_TEST_ARTIFACTS",
                                                QCoreApplication::applicationDirPath() + u"/artifacts"_s) +
                           u"/plural_samples"_s;
    QDir().mkpath(folder);
    QFile file(folder + u'/' + languageCode(language) + u".txt"_s);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write((lines.join(u'\n') + u'\n').toUtf8());
}

TEST(PluralSamples, EveryFormOfEveryCountMessageReadsAsReviewed)
{
    const QList<message_samples::PluralSample> keys = message_samples::pluralKeys();
    for (size_t i = 0; i < kLanguageCount; ++i) {
        const Language language = static_cast<Language>(i);
        const QStringList now = sampleTable(language, keys);
        const QStringList changed = differences(reviewedTable(language), now);
        if (!changed.isEmpty())
            writeForReview(language, now);
        EXPECT_TRUE(changed.isEmpty()) << languageCode(language).toStdString() << ":\n"
                                       << changed.join(u'\n').toStdString();
    }
}

// A form in the right category but with the wrong word, as a copy-and-paste slip leaves it.
TEST(PluralSamples, AWrongWordInTheRightCategoryIsCaught)
{
    struct Slip
    {
        Language language;
        QString key;
        qint64 count;
        std::function<QString(const L &)> planted;
        QString line;
    };
    const Slip slips[] = {
        {Language::Pl, u"libepisodeCount"_s, 2, [](const L &) { return u"2 odcinków"_s; },
         u"now: libepisodeCount 2: 2 odcinków"_s},
        // The Russian few form copied from the one form.
        {Language::Ru, u"libepisodeCount"_s, 2, [](const L &l) { return l.libepisodeCount(1).replace(u'1', u'2'); },
         u"now: libepisodeCount 2: 2 серия"_s},
    };
    for (const Slip &slip : slips) {
        QList<message_samples::PluralSample> keys = message_samples::pluralKeys();
        for (message_samples::PluralSample &key : keys) {
            if (key.key != slip.key)
                continue;
            key.answer = [real = key.answer, slip](const L &l, qint64 count) {
                return count == slip.count ? slip.planted(l) : real(l, count);
            };
        }
        const QStringList changed = differences(reviewedTable(slip.language), sampleTable(slip.language, keys));
        EXPECT_TRUE(changed.contains(slip.line)) << changed.join(u'\n').toStdString();
    }
}

} // namespace
