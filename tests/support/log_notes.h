#pragma once

#include <QStringList>

namespace tolvek::test {

/// The texts of the crash log's notes (`CrashLog::note`) written since this object was made, in order: what tests
/// assert diagnostic lines on. `ScreenHarness::logLines()` reads them this way; a test without a screen keeps one
/// of these, made once its application root is in place.
class LogNotes
{
public:
    /// Starts the crash log of the current application root and marks where its notes begin.
    LogNotes();

    /// The notes since the mark, the queued ones flushed first.
    QStringList lines() const;

private:
    qint64 m_offset = 0;
};

} // namespace tolvek::test
