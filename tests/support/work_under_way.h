#pragma once

namespace tolvek::test {

/// Lets the work already set off end, however slow or busy the machine is: the event loop runs turn after turn, and
/// after each turn this waits until the global thread pool has nothing to do, the file work queued so far has run
/// and no reply of a network manager of the application is still running. It returns once several turns in a row
/// found none of that, so a test can then judge that something did not happen (or did) without sleeping for a time
/// that a quiet machine needs. Work that waits for a timer is not under way.
///
/// False, with a failure of the test, when that work is still busy after `hangMs`: a hang. Not for a test that holds
/// a worker (`HeldWorkerPool`, `HeldFileWorker`), runs the real engine or keeps a request open on purpose.
bool letWorkUnderWayEnd(int hangMs = 30'000);

} // namespace tolvek::test
