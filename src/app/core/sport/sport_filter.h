#pragma once

#include "core/sport/sportart.h"
#include "core/utils/ordered_map.h"

#include <QString>

namespace tolvek {

/// A league of the filter catalogue.
struct SportLiga
{
    /// Events in the calendar.
    int anzahl = 0;
    /// Tier, lower is higher.
    int stufe = 9;

    bool operator==(const SportLiga &) const = default;
};

/// A country of the filter catalogue.
struct SportLand
{
    int anzahl = 0;
    /// By tier, leagues of one tier in file order.
    OrderedMap<QString, SportLiga> ligen;

    bool operator==(const SportLand &) const = default;
};

/// The countries and leagues of one sport, as the server counts its calendar.
struct SportFilterListe
{
    /// Country key to country, in file order.
    OrderedMap<QString, SportLand> laender;
    /// Country key K to the events of other countries' leagues ("<land>|<liga>" to a count) that also belong to
    /// K: whoever chose all of K also gets those.
    OrderedMap<QString, OrderedMap<QString, int>> austragung;

    bool operator==(const SportFilterListe &) const = default;
};

/// The filter catalogue: the sports of the filter file, in file order.
using SportFilterKatalog = OrderedMap<Sportart, SportFilterListe>;

} // namespace tolvek
