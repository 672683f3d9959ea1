#pragma once

#include <algorithm>
#include <vector>

namespace tolvek::bench {

/// The middle of the measured values (the mean of the two middle ones for an even count); 0 for none.
inline double median(std::vector<double> werte)
{
    if (werte.empty())
        return 0;
    std::sort(werte.begin(), werte.end());
    const size_t n = werte.size();
    return n % 2 ? werte[n / 2] : (werte[n / 2 - 1] + werte[n / 2]) / 2;
}

} // namespace tolvek::bench
