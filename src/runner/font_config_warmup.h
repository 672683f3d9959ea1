#pragma once

#include <thread>

namespace tolvek::runner {

/// Reads the system's font configuration on a thread of its own while the window system connection is made and
/// the application library loads. Without it the first text the application lays out reads it on the interface
/// thread, just before the first picture; the toolkit takes the configuration read here as its own.
class FontConfigWarmup
{
public:
    FontConfigWarmup();
    /// Waits for the thread.
    ~FontConfigWarmup();

    FontConfigWarmup(const FontConfigWarmup &) = delete;
    FontConfigWarmup &operator=(const FontConfigWarmup &) = delete;

    /// Returns once the configuration is read; before anything lays out text, so that the toolkit does not
    /// read it a second time side by side.
    void wait();

private:
    std::thread m_thread;
};

} // namespace tolvek::runner
