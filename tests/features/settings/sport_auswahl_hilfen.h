#pragma once

#include "core/sport/sport_ligen.h"
#include "core/sport/sport_ticker.h"

#include <QStringList>

#include <initializer_list>
#include <utility>

namespace tolvek::test {

/// Leagues by country, written as a table.
inline SportLigen ligenAus(std::initializer_list<std::pair<QString, QStringList>> eintraege)
{
    SportLigen ligen;
    for (const auto &[land, liste] : eintraege)
        ligen.insert(land, liste);
    return ligen;
}

/// Counts the restarts that saves of the active profile ask for.
class ZaehlTicker final : public SportTicker
{
public:
    using SportTicker::SportTicker;
    void starten() override { ++neustarts; }
    int neustarts = 0;
};

} // namespace tolvek::test
