/*
 * Maps a sport to its symbol through a plain switch that keeps no state.
 */
#include "features/live/sport_symbol.h"

namespace tolvek {

MaterialSymbol sportSymbol(Sportart sport)
{
    switch (sport) {
    case Sportart::fussball:
        return MaterialSymbol::sportsSoccer;
    case Sportart::handball:
        return MaterialSymbol::sportsHandball;
    case Sportart::darts:
        return MaterialSymbol::adjust;
    case Sportart::basketball:
        return MaterialSymbol::sportsBasketball;
    case Sportart::formel1:
        return MaterialSymbol::sportsMotorsports;
    case Sportart::eishockey:
        return MaterialSymbol::sportsHockey;
    }
    // Reached only by a value without a case above; without a default label, compilers can warn
    // when a new sport lacks one.
    return MaterialSymbol::sportsSoccer;
}

} // namespace tolvek
