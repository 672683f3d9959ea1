/*
 * Provides the one process-wide FrameClock, built on first use.
 */
#include "player/frame_clock.h"

namespace tolvek {

FrameClock &FrameClock::instance()
{
    static FrameClock clock;
    return clock;
}

} // namespace tolvek
