/*
 * Runs FcInit() on a thread of its own that is joined at most once.
 */
#include "font_config_warmup.h"

#include <fontconfig/fontconfig.h>

namespace tolvek::runner {

FontConfigWarmup::FontConfigWarmup() : m_thread([] { FcInit(); }) {}

FontConfigWarmup::~FontConfigWarmup()
{
    wait();
}

void FontConfigWarmup::wait()
{
    // Joining twice throws, and the destructor waits again.
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace tolvek::runner
