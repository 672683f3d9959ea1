/*
 * Checks how a count picks the wording of a message and how values are placed in its text. The
 * first test calls choosePluralForm() with chosen sets of forms and fixed expectations. The second
 * runs the count messages in each language against the category that ICU computes, so its
 * expectation does not come from the code under test. The remaining tests call single messages of
 * the language tables and pin digits, decimal signs, word order and the literal insertion of
 * values. No test depends on another having run before it.
 */
#include "l10n/app_localizations.h"
#include "l10n/message_forms.h"
#include "l10n/message_plural_samples.h"

#include <gtest/gtest.h>
#include <unicode/locid.h>
#include <unicode/plurrule.h>

#include <memory>
#include <string>

using namespace tolvek;
using namespace Qt::Literals::StringLiterals;

namespace {

// A set says which forms a message offers, not which categories its language has: with this one,
// Polish has to take Other for 2 and 5, because neither Few nor Many is on offer.
constexpr PluralForms kOneOther = PluralForm::One | PluralForm::Other;
constexpr PluralForms kAll =
    PluralForm::Zero | PluralForm::One | PluralForm::Two | PluralForm::Few | PluralForm::Many | PluralForm::Other;
constexpr PluralForms kOneFewManyOther = PluralForm::One | PluralForm::Few | PluralForm::Many | PluralForm::Other;

struct PluralCase
{
    Language language;
    // The forms on offer; the same language and count can give a different result when this
    // changes.
    PluralForms given;
    qint64 count;
    PluralForm expected;
};

TEST(PluralChoice, ExactFormsFirstThenTheCldrCategoryOfTheLanguage)
{
    // Russian goes by the last digits: 21 and 22 take One and Few like 1 and 2, but 11 takes Many.
    // The English rows show an exact form beating the category, since CLDR puts 0 and 2 under
    // other there. Chinese has no category for 1 either, yet takes One when it is offered.
    const PluralCase cases[] = {
        {Language::Ar, kAll, 0, PluralForm::Zero},
        {Language::Ar, kAll, 1, PluralForm::One},
        {Language::Ar, kAll, 2, PluralForm::Two},
        {Language::Ar, kAll, 3, PluralForm::Few},
        {Language::Ar, kAll, 11, PluralForm::Many},
        {Language::Ar, kAll, 100, PluralForm::Other},
        // A category without a form takes the other form; two falls back to few first.
        {Language::Ar, kOneOther, 0, PluralForm::Other},
        {Language::Ar, kOneOther, 2, PluralForm::Other},
        {Language::Ar, kOneOther, 11, PluralForm::Other},
        {Language::Ar, PluralForm::One | PluralForm::Few | PluralForm::Other, 2, PluralForm::Few},
        {Language::Ru, kOneFewManyOther, 1, PluralForm::One},
        {Language::Ru, kOneFewManyOther, 2, PluralForm::Few},
        {Language::Ru, kOneFewManyOther, 5, PluralForm::Many},
        {Language::Ru, kOneFewManyOther, 11, PluralForm::Many},
        {Language::Ru, kOneFewManyOther, 21, PluralForm::One},
        {Language::Ru, kOneFewManyOther, 22, PluralForm::Few},
        {Language::Ru, kOneFewManyOther, 25, PluralForm::Many},
        {Language::Pl, kOneOther, 2, PluralForm::Other},
        {Language::Pl, kOneOther, 5, PluralForm::Other},
        {Language::Pl, kOneOther, 21, PluralForm::Other},
        {Language::Pl, kOneFewManyOther, 22, PluralForm::Few},
        {Language::Pl, kOneFewManyOther, 25, PluralForm::Many},
        {Language::Cs, PluralForm::One | PluralForm::Few | PluralForm::Other, 3, PluralForm::Few},
        {Language::Fr, kOneOther, 0, PluralForm::One},
        {Language::Fr, kOneOther, 2, PluralForm::Other},
        // European Portuguese: 0 goes with the other counts, not with 1.
        {Language::Pt, kOneOther, 0, PluralForm::Other},
        {Language::Zh, kOneOther, 1, PluralForm::One},
        {Language::Zh, kOneOther, 0, PluralForm::Other},
        {Language::En, PluralForm::Zero | PluralForm::Two | kOneOther, 0, PluralForm::Zero},
        {Language::En, PluralForm::Zero | PluralForm::Two | kOneOther, 2, PluralForm::Two},
    };
    for (const PluralCase &c : cases) {
        // Arabic 2 occurs with three different sets, so in a failure the expected form (Two, Other
        // or Few) tells which row it was.
        EXPECT_EQ(choosePluralForm(c.language, c.count, c.given), c.expected)
            << languageCode(c.language).toStdString() << " " << c.count;
    }
}

// Every message that chooses its wording by a count, in every language: the count takes the form of its category
// under ICU's rule for the language (exactly 0, 1 and 2 first), and that form exists.
TEST(PluralChoice, EveryCountMessageTakesTheFormOfItsCountsCategory)
{
    // 11, 21 and 101 all end in 1, but Russian puts only 21 and 101 under one. Whole millions can
    // have a category of their own, as in French.
    const qint64 counts[] = {0, 1, 2, 3, 5, 11, 21, 22, 101, 1000000};
    // The cast below needs the Language values to run from 0 to kLanguageCount - 1 without gaps.
    for (size_t i = 0; i < kLanguageCount; ++i) {
        const Language language = static_cast<Language>(i);
        const QString code = languageCode(language);
        UErrorCode status = U_ZERO_ERROR;
        // Plain "pt" means the Brazilian rule to ICU, where 0 counts as one; European Portuguese
        // puts 0 under other.
        const QByteArray locale = language == Language::Pt ? "pt_PT" : code.toLatin1();
        const std::unique_ptr<icu::PluralRules> rules(icu::PluralRules::forLocale(locale.constData(), status));
        ASSERT_TRUE(U_SUCCESS(status));
        const L table = lookupL(code);
        for (const message_samples::PluralSample &key : message_samples::pluralKeys()) {
            const QHash<QString, QString> forms = key.forms.value(code);
            for (qint64 count : counts) {
                std::string category;
                // select() has an integer and a floating-point overload, and a bare qint64 would
                // be ambiguous between them. toUTF8String() appends, so category has to be a fresh
                // string for each count.
                rules->select(static_cast<double>(count)).toUTF8String(category);
                QString form = QString::fromStdString(category);
                // 0 takes a zero form only if the message has one, otherwise ICU's category
                // stands. 1 takes one without that condition, so a message lacking a one form
                // fails the check below even in a language whose rule has no such category.
                if (count == 0 && forms.contains(u"zero"_s))
                    form = u"zero"_s;
                else if (count == 1)
                    form = u"one"_s;
                const std::string where =
                    code.toStdString() + " " + key.key.toStdString() + " " + std::to_string(count);
                // Ends the whole test at the first missing form, because the lookup below would
                // otherwise compare against an empty text. A message without an entry for the
                // language ends here too.
                ASSERT_TRUE(forms.contains(form)) << where << " lacks its form " << form.toStdString();
                // key.count is the name of the placeholder: if it were n, "{n}" would become "21"
                // for the count 21. The number has no grouping, so 1000000 must appear as exactly
                // those seven digits.
                const QString expected =
                    QString(forms.value(form)).replace(u'{' + key.count + u'}', QString::number(count));
                EXPECT_EQ(key.answer(table, count).toStdString(), expected.toStdString()) << where;
            }
        }
    }
}

// The sign stays in front and 12345 gets no thousands separator. The English "1 fixtures" shows
// that this message does not choose its wording by the count.
TEST(MessageForms, IntegersArePlainAsciiDigitsInEveryLanguage)
{
    EXPECT_EQ(LAr().sportAuswahlSpiele(-3), u"-3 مباريات"_s);
    EXPECT_EQ(LHi().sportAuswahlSpiele(12345), u"12345 मुक़ाबले"_s);
    EXPECT_EQ(LKo().sportAuswahlSpiele(0), u"0경기"_s);
    EXPECT_EQ(LEn().sportAuswahlSpiele(1), u"1 fixtures"_s);
}

TEST(MessageForms, DecimalsUseTheLanguagesFormatOnlyWhereTheKeyAsks)
{
    EXPECT_EQ(LEn().bildRandWerte(2.5, 0), u"Margin left and right 2.5%, top and bottom 0%"_s);
    EXPECT_EQ(LDe().bildRandWerte(0.5, 10), u"Rand links und rechts 0,5 %, oben und unten 10 %"_s);
    EXPECT_EQ(LTr().bildRandWerte(3, 1.5), u"Solda ve sağda kenar boşluğu %3, üstte ve altta %1,5"_s);
    // Arabic writes decimals in the ASCII digits of all its other numbers.
    EXPECT_EQ(LAr().bildRandWerte(2.5, 10), u"الهامش يسارًا ويمينًا 2.5 %، وأعلى وأسفل 10 %"_s);
}

// The inserted values look like placeholders themselves. If they were filled in one after another,
// a later step could replace the "{count}" that came in with the sport, and the text would show 5
// twice.
TEST(MessageForms, ValuesStandWhereEachLanguagePutsThemAndStayLiteral)
{
    EXPECT_EQ(LEn().sportNichtsInAuswahl(5, u"{count} %1"_s),
              u"There are 5 fixtures for {count} %1 in the next 8 days, but none from your selection."
              " You can change this in your profile under “Sports – my selection”."_s);
    EXPECT_EQ(LJa().sportNichtsInAuswahl(5, u"{sport}"_s),
              u"{sport}：今後8日間に予定が5件ありますが、選択範囲に含まれるものはありません。"
              " 変更はプロフィールの「スポーツ – マイ選択」で行えます。"_s);
    // The first ten characters reach just past the inserted value, so the rest of the sentence is
    // not pinned here.
    EXPECT_EQ(LDe().sportNichtsAngesetzt(u"%1"_s).left(10), u"Für %1 ist"_s);
}

// Only the start of each sentence is compared, up to the words that depend on the count. Russian
// 21 takes the singular noun, French 0 takes the singular verb, and the two Chinese lines differ
// in one character after the comma.
TEST(MessageForms, PluralKeysChooseByTheTablesLanguage)
{
    const QString sport = u"S"_s;
    EXPECT_TRUE(LEn().sportNichtsInAuswahl(1, sport).startsWith(u"There is one fixture for S in the next 8 days"));
    EXPECT_TRUE(LRu().sportNichtsInAuswahl(21, sport).startsWith(u"S: в ближайшие 8 дней запланировано 21 событие,"));
    EXPECT_TRUE(LUk().sportNichtsInAuswahl(3, sport).startsWith(u"S: найближчі 8 днів заплановано 3 події,"));
    EXPECT_TRUE(LPl().sportNichtsInAuswahl(3, sport).startsWith(u"S: liczba terminów w ciągu najbliższych 8 dni: 3,"));
    EXPECT_TRUE(LFr().sportNichtsInAuswahl(0, sport).startsWith(u"S : 0 événement est prévu"));
    EXPECT_TRUE(LZh().sportNichtsInAuswahl(1, sport).startsWith(u"S：未来 8 天有 1 项安排，但不在"));
    EXPECT_TRUE(LZh().sportNichtsInAuswahl(2, sport).startsWith(u"S：未来 8 天有 2 项安排，但都不在"));
}

} // namespace
