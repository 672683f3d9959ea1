#include "features/shared/start_ansicht.h"

namespace tolvek {

Observable<int> &StartAnsicht::signal()
{
    static Observable<int> wert(0);
    return wert;
}

std::optional<qint64> &StartAnsicht::hintergrundSeit()
{
    static std::optional<qint64> moment;
    return moment;
}

void StartAnsicht::imHintergrund(const Clock &clock)
{
    if (!hintergrundSeit())
        hintergrundSeit() = clock.nowMs();
}

bool StartAnsicht::zurueck(const Clock &clock)
{
    const std::optional<qint64> seit = std::exchange(hintergrundSeit(), std::nullopt);
    // Wall time: a box that sleeps in the background stops a monotonic clock, but the user was away all the same.
    if (!seit || clock.nowMs() - *seit < kAbwesenheitMs)
        return false;
    signal().set(signal().value() + 1);
    return true;
}

} // namespace tolvek
