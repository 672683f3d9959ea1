/*
 * Picks plural forms and writes decimal numbers through ICU, and joins the pieces of a message.
 * The ICU objects of all languages are built together on first use and then shared by plural
 * choice and number formatting. An object that ICU cannot make stays null, and the functions using
 * it fall back to the plural category "other" or to QString::number.
 */
#include "l10n/message_forms.h"

#include <QByteArray>

#include <unicode/decimfmt.h>
#include <unicode/locid.h>
#include <unicode/numberformatter.h>
#include <unicode/plurrule.h>

#include <array>
#include <memory>

namespace tolvek {

// The catalogue's Portuguese is European Portuguese, whose plural rule differs from the Brazilian one that plain
// "pt" names: there 0 takes "other" ("0 ficheiros").
QByteArray cldrLocale(Language language)
{
    if (language == Language::Pt)
        return QByteArrayLiteral("pt_PT");
    // The keyword changes only the digits; the language stays Arabic, so its plural rule still
    // applies.
    if (language == Language::Ar)
        return QByteArrayLiteral("ar@numbers=latn");
    return languageCode(language).toLatin1();
}

namespace {

QString fromIcu(const icu::UnicodeString &text)
{
    // Both sides hold UTF-16, so the buffer can be read as QChar. The length is passed because the
    // buffer need not end in a null; QString copies the text, so it outlives the ICU string.
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

// The ICU objects of one language. Made once and only read afterwards; ICU allows concurrent reads.
struct LanguageRules
{
    std::unique_ptr<icu::PluralRules> plural;
    std::unique_ptr<icu::NumberFormat> decimalFormat; // owns the formatter below
    // Points into the heap object that decimalFormat owns. Moving the struct moves only the owning
    // pointer, so this address stays valid.
    const icu::number::LocalizedNumberFormatter *decimal = nullptr;
};

std::array<LanguageRules, kLanguageCount> makeRules()
{
    std::array<LanguageRules, kLanguageCount> all;
    // The index doubles as the Language value, so the rules lie in enum order, as rulesOf expects.
    for (size_t i = 0; i < all.size(); ++i) {
        const icu::Locale locale(cldrLocale(static_cast<Language>(i)).constData());
        LanguageRules &rules = all[i];
        UErrorCode status = U_ZERO_ERROR;
        rules.plural.reset(icu::PluralRules::forLocale(locale, status));
        if (U_FAILURE(status))
            rules.plural.reset();
        // ICU functions do nothing when handed a failed status. Without this reset, a missing
        // plural rule would cost the language its number format too.
        status = U_ZERO_ERROR;
        rules.decimalFormat.reset(icu::NumberFormat::createInstance(locale, UNUM_DECIMAL, status));
        if (U_SUCCESS(status)) {
            // Only DecimalFormat offers toNumberFormatter, hence the cast from the general type.
            if (auto *format = dynamic_cast<icu::DecimalFormat *>(rules.decimalFormat.get()))
                rules.decimal = format->toNumberFormatter(status);
            if (U_FAILURE(status))
                rules.decimal = nullptr;
        }
    }
    return all;
}

const LanguageRules &rulesOf(Language language)
{
    // Initialising a local static is thread-safe in C++, so simultaneous first callers still build
    // the rules once.
    static const std::array<LanguageRules, kLanguageCount> all = makeRules();
    return all[static_cast<size_t>(language)];
}

PluralForm cldrCategory(Language language, qint64 count)
{
    const LanguageRules &rules = rulesOf(language);
    if (!rules.plural)
        return PluralForm::Other;
    // ICU reads the count as a double; counts beyond 2^53 do not occur in any message.
    const icu::UnicodeString keyword = rules.plural->select(static_cast<double>(count));
    if (keyword == u"zero")
        return PluralForm::Zero;
    if (keyword == u"one")
        return PluralForm::One;
    if (keyword == u"two")
        return PluralForm::Two;
    if (keyword == u"few")
        return PluralForm::Few;
    if (keyword == u"many")
        return PluralForm::Many;
    return PluralForm::Other;
}

} // namespace

// The exact counts come first, then the language's category. In Russian 21 has the category one
// and takes the One form, while 3 takes Few if the key gives it. In Arabic 11 is many, and becomes
// Other when there is no Many form.
PluralForm choosePluralForm(Language language, qint64 count, PluralForms given)
{
    if (count == 0 && given.testFlag(PluralForm::Zero))
        return PluralForm::Zero;
    // One is not tested in `given`, which by contract holds it.
    if (count == 1)
        return PluralForm::One;
    if (count == 2 && given.testFlag(PluralForm::Two))
        return PluralForm::Two;
    const PluralForm category = cldrCategory(language, count);
    if (given.testFlag(category))
        return category;
    // Arabic 2 reaches this line when the key has no Two form.
    if (category == PluralForm::Two && given.testFlag(PluralForm::Few))
        return PluralForm::Few;
    return PluralForm::Other;
}

QString formatDecimal(Language language, double value)
{
    const LanguageRules &rules = rulesOf(language);
    if (!rules.decimal)
        return QString::number(value);
    UErrorCode status = U_ZERO_ERROR;
    // The status runs through both calls, and a failure in the first makes the second fail as
    // well, so one check afterwards is enough.
    const icu::UnicodeString text = rules.decimal->formatDouble(value, status).toString(status);
    return U_SUCCESS(status) ? fromIcu(text) : QString::number(value);
}

QString joinPieces(std::initializer_list<QStringView> pieces)
{
    // Summing the lengths first lets the text grow without reallocating.
    qsizetype size = 0;
    for (QStringView piece : pieces)
        size += piece.size();
    QString text;
    text.reserve(size);
    for (QStringView piece : pieces)
        text.append(piece);
    return text;
}

} // namespace tolvek
