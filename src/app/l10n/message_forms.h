#pragma once

#include "l10n/language.h"

#include <QByteArray>
#include <QFlags>
#include <QString>
#include <QStringView>

#include <initializer_list>

// Run-time pieces of the message forms that the generated catalogue calls.
namespace tolvek {

enum class PluralForm : quint8 { Zero = 0x1, One = 0x2, Two = 0x4, Few = 0x8, Many = 0x10, Other = 0x20 };
Q_DECLARE_FLAGS(PluralForms, PluralForm)
Q_DECLARE_OPERATORS_FOR_FLAGS(PluralForms)

// Which of the forms a key gives (`given` always holds One and Other) a count takes: exactly 0, 1 and 2
// take the zero, one and two form when given; any other count the form of its CLDR plural category in
// `language`, where two falls back to few, and a category without a form to other.
PluralForm choosePluralForm(Language language, qint64 count, PluralForms given);

// The ICU locale of a catalogue language, for its plural rule and for writing its numbers, dates and times. Arabic
// writes them in the same ASCII digits as every other number of the interface, not in Arabic-Indic ones.
QByteArray cldrLocale(Language language);

// A number in the language's CLDR decimal format (its pattern and symbols), in ASCII digits in every language.
QString formatDecimal(Language language, double value);

// Concatenates the pieces once; values are never scanned, so a value holding "{x}" or "%1" stays as it is.
QString joinPieces(std::initializer_list<QStringView> pieces);

} // namespace tolvek
