#pragma once

#include <QtGlobal>

#include <ctime>

namespace tolvek::bench {

/// The calling thread's own processor time, without the time it waited.
inline qint64 threadZeitNs()
{
    timespec jetzt{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &jetzt);
    return qint64(jetzt.tv_sec) * 1'000'000'000 + jetzt.tv_nsec;
}

} // namespace tolvek::bench
