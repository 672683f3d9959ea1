#pragma once

#include "core/utils/clock.h"
#include "core/utils/observable.h"

#include <optional>
#include <utility>

namespace tolvek {

/// Sends the list screens back to their start view after the application has been in the background for five
/// minutes or more. The home shell reports the background phase; the list screens watch `signal`.
class StartAnsicht
{
public:
    static constexpr qint64 kAbwesenheitMs = 300'000;

    StartAnsicht() = delete;

    /// Rises by 1 each time the list screens are to return to their start view.
    static Observable<int> &signal();

    /// The application goes to the background; within one background phase the first call counts.
    static void imHintergrund(const Clock &clock = Clock::system());
    /// The application is back: true when it was away for 300 seconds or more, and `signal` rose.
    static bool zurueck(const Clock &clock = Clock::system());

private:
    static std::optional<qint64> &hintergrundSeit();
};

} // namespace tolvek
