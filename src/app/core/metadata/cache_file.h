#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>

namespace tolvek {

/// The file of one metadata cache in the application-support folder. The file is read and parsed once, off the
/// interface thread, and every caller of `load` awaits that one read. A save copies the cache, encodes the copy and
/// writes it off the interface thread; saves asked for while one is under way become one more write of the newest
/// state, so no older state ever lands after a newer one.
class CacheFile
{
public:
    /// Runs on a worker thread with the file's text: parses it and returns the step that hands the entries to the
    /// cache on the interface thread; an empty step when the text is no usable cache.
    using Reader = std::function<std::function<void()>(const QString &text)>;
    /// Runs on the interface thread when a write begins: copies the cache and returns the encoding of that copy,
    /// which runs on a worker thread.
    using Snapshot = std::function<std::function<QString()>()>;
    /// What the first write does with a file that neither it nor its backup gave a usable text: a cache replaces it,
    /// a store of the user's own work moves it aside first ("<name>.unreadable-<yyyyMMdd-HHmmss>"), so that what the
    /// user may still recover by hand is never silently emptied.
    enum class Unlesbar { ersetzen, beiseiteLegen };

    CacheFile(QString fileName, Reader reader, Snapshot snapshot, Unlesbar unlesbar = Unlesbar::ersetzen);
    /// A read or write still under way touches the cache no more.
    ~CacheFile();
    CacheFile(const CacheFile &) = delete;
    CacheFile &operator=(const CacheFile &) = delete;

    /// Locates and reads the file on the first call; every call resolves once that read has finished. A missing
    /// or unusable file gives no entries.
    QCoro::Task<> load();
    /// True once `load` was called: a save is then written (after the read has finished).
    bool loadStarted() const;
    /// True once a finished `load` met a file that neither it nor its backup gave a usable text: the cache then
    /// starts empty, and its owner may say so.
    bool damaged() const;
    /// Writes the cache as it is when the write begins; resolves once a write begun after this call has finished.
    /// Nothing is written before `load` was called, nor when the folder could not be located. Write failures leave
    /// the previous file.
    QCoro::Task<> save();

    /// What the reads and writes under way share with the file; opaque outside it.
    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace tolvek
