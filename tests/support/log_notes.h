#pragma once

#include <QStringList>

#include <functional>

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

/// Hands the text of each crash-log note to `zeile` as the program writes it, on the writing thread, for as long as
/// it lives: what a test follows in order with the program's other events, where `LogNotes` reads them afterwards.
class NotizenMithoeren
{
public:
    explicit NotizenMithoeren(std::function<void(const QString &)> zeile);
    ~NotizenMithoeren();
    NotizenMithoeren(const NotizenMithoeren &) = delete;
    NotizenMithoeren &operator=(const NotizenMithoeren &) = delete;
};

} // namespace tolvek::test
