#pragma once

#include <QString>

namespace tolvek {

class L;
struct BildRand;

/// The margin in words of the language: that there is none for (0, 0), else both values with the language's
/// decimals.
QString bildRandBeschreibung(const L &texte, const BildRand &rand);

} // namespace tolvek
