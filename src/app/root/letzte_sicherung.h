#pragma once

#include <chrono>

namespace tolvek {

/// The program's end when its display has gone away. The interface cannot be taken down then (its windows would draw
/// and talk to the display), so the saves that its pages make on their way out are made from memory instead: the
/// position every film and episode reached and the profile's held-back changes go to the file workers, every file
/// write queued so far is awaited (at most `kDateiFrist`), and the log ends with "SITZUNG ENDE Anzeige verloren".
/// Synchronous, for the interface thread, with no event loop to come; the process ends after it.
class LetzteSicherung
{
public:
    LetzteSicherung() = delete;

    static constexpr std::chrono::milliseconds kDateiFrist{5'000};

    static void anzeigeVerloren();
};

} // namespace tolvek
