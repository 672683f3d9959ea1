#pragma once

#include "core/sport/sportart.h"
#include "features/shared/material_symbol.h"

namespace tolvek {

/// The symbol shown beside a sport's name, in the guide's sport bar and in the sport selection alike.
MaterialSymbol sportSymbol(Sportart sport);

} // namespace tolvek
