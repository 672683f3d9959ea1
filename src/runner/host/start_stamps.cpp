/*
 * Prints the time passed since a start given in the environment, in milliseconds.
 */
#include "host/start_stamps.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace tolvek::runner {

void startStamp(const char *phase)
{
    // Read once, at the first call; 12500000 ns after the start prints 12.5.
    static const char *const t0Text = std::getenv("TOLVEK_START_T0_NS");
    if (!t0Text)
        return;
    static const long long t0 = std::atoll(t0Text);
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long long ns = (long long)now.tv_sec * 1'000'000'000LL + now.tv_nsec;
    std::fprintf(stderr, "start-stamp %s %.1f\n", phase, double(ns - t0) / 1e6);
}

} // namespace tolvek::runner
