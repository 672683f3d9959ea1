#pragma once

#include "core/library/library_scanner.h"
#include "core/metadata/cache_entries.h"
#include "core/metadata/cache_file.h"
#include "core/utils/clock.h"
#include "core/utils/pending_results.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

namespace tolvek {

class Scheduler;

/// Finds the cover of a private-library video or series folder: an image beside the video, a conventional folder
/// image, or a poster from the film-metadata service when a key is configured. What it found, and that the service
/// had no poster, is kept in "library_covers.json", so a title is asked once; a lookup that failed keeps nothing
/// and is asked again next time. For the interface thread; the file checks run on a worker thread.
class CoverResolver : public QObject
{
    Q_OBJECT
public:
    /// New entries within this time are written to the file together.
    static constexpr qint64 kSammelnMs = 1'000;
    static constexpr qsizetype kMaxEntries = 50'000;

    /// The process's resolver.
    static CoverResolver &instance();

    /// Null arguments take the event loop's timers and the process's clock.
    explicit CoverResolver(Scheduler *scheduler = nullptr, Clock *clock = nullptr);
    ~CoverResolver() override;

    /// A local image path or a poster address; none when there is none (or the lookup failed).
    QCoro::Task<std::optional<QString>> coverFor(MediaEntry entry);
    QCoro::Task<std::optional<QString>> coverForFolder(MediaFolder folder);

    /// The title of a file or folder name without extension, release tags, years and brackets; the name itself when
    /// nothing would be left.
    static QString cleanTitle(const QString &name);
    /// The first year-like number of the name, when it lies from 1900 to two years after the current one.
    static std::optional<int> yearOf(const QString &name, const Clock &clock = Clock::system());
    /// Whether the location is a poster address rather than a local file.
    static bool isNetworkCover(const QString &location);

private:
    using Nachschlagen = PendingResults<QString, std::optional<QString>>::Start;
    /// The cached location of `key` once the file is read, else the result of `nachschlagen`, shared by everyone who
    /// asks for `key` while it runs.
    QCoro::Task<std::optional<QString>> ueberCache(QString key, Nachschlagen nachschlagen);
    QCoro::Task<std::optional<QString>> nachschlagen(QString key, MediaEntry entry);
    QCoro::Task<std::optional<QString>> ordnerNachschlagen(QString key, MediaFolder folder);
    std::optional<QString> ausDemCache(const QString &key) const;
    void behalten(const QString &key, const QString &location);
    Scheduler &scheduler() const;

    Scheduler *m_scheduler;
    Clock *m_clock;
    CacheEntries<QString, QString> m_cache{kMaxEntries};
    CacheFile m_file;
    PendingResults<QString, std::optional<QString>> m_laufend;
    bool m_schreibenGeplant = false;
};

} // namespace tolvek
