#pragma once

#include "core/metadata/cache_file.h"
#include "core/utils/observable.h"
#include "core/utils/seam.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QtGlobal>

#include <chrono>
#include <optional>

namespace tolvek {

class AppSettings;
class Clock;
class SeriesItem;
class VodItem;

/// Which films, series and live channels of the current provider account count as new. It keeps, per account, when
/// each item was first seen in "new_items.json"; the first complete list of each kind is the baseline, in which
/// nothing is new. The films' server "added" dates are kept in memory only. `changes` rises after every change that
/// was saved, so that views showing its counts rebuild. Tests install their own through `Seam<NewItemsTracker>`.
class NewItemsTracker
{
public:
    /// Lists of this length and longer are compared on a worker: a million entries would hold up the interface
    /// thread for tenths of a second.
    static constexpr qsizetype kNebenherAb = 5'000;

    /// How long a film or series counts as new.
    static constexpr std::chrono::milliseconds kFilmFenster = std::chrono::hours(24);
    /// How long a live channel counts as new.
    static constexpr std::chrono::milliseconds kSenderFenster = std::chrono::hours(24 * 28);

    /// `clock` null is the system clock.
    explicit NewItemsTracker(const Clock *clock = nullptr);
    virtual ~NewItemsTracker();

    static NewItemsTracker &instance() { return Seam<NewItemsTracker>::instance(); }

    Observable<int> &changes() { return m_changes; }

    /// A time counts as new when it is known (above 0) and lies at most `window` before `nowMs`; a time ahead of
    /// `nowMs` is new.
    static bool isFresh(qint64 timeMs, qint64 nowMs, std::chrono::milliseconds window);
    /// The account the stored access belongs to: "<server address>|<user name>".
    static QString accountKey(const AppSettings &settings);

    /// Records which of the loaded channels (`streamIds`, all channels of the access `accountKey`) are seen for the
    /// first time; channels gone from the list are forgotten.
    virtual QCoro::Task<> syncLive(QSet<qint64> streamIds, QString accountKey);
    /// How many live channels count as new, as the tracker knows now.
    virtual int neueSenderAnzahl() const;
    /// Whether the live channel was first seen within the last 28 days.
    virtual bool istSenderNeu(qint64 streamId) const;

    /// Records the films of the access `accountKey` with their server "added" dates (none allowed);
    /// `kompletteListe` says the map is the whole list, so that films gone from it are forgotten.
    virtual QCoro::Task<> syncVod(QHash<qint64, std::optional<QDateTime>> added, QString accountKey,
                                  bool kompletteListe);
    /// The same for series, with their last-modified texts; a series whose text changes counts as new again.
    virtual QCoro::Task<> syncSeries(QHash<qint64, QString> lastModified, QString accountKey, bool kompletteListe);
    /// `syncVod` with the films' added dates; a long list is read on a worker.
    QCoro::Task<> syncVodList(QList<VodItem> films, QString accountKey, bool kompletteListe);
    /// `syncSeries` with the series' last-modified texts; a long list is read on a worker.
    QCoro::Task<> syncSeriesList(QList<SeriesItem> series, QString accountKey, bool kompletteListe);
    /// When the film was added on the server or first seen, in ms since the epoch; 0 when unknown or seen in the
    /// first sync of the access.
    virtual qint64 firstSeenMovie(qint64 streamId) const;
    /// When the series was first seen or last changed, in ms since the epoch; 0 when unknown or in the first sync.
    virtual qint64 firstSeenSeries(qint64 seriesId) const;
    /// Whether the film counts as new: added or first seen within the last day.
    virtual bool isNewMovie(qint64 streamId) const;
    virtual bool isNewSeries(qint64 seriesId) const;
    /// How many films the server added within the last day.
    virtual int neuAufDemServer() const;

    /// Forgets every account's items and baselines.
    virtual QCoro::Task<> allesVergessen();

    struct Serie
    {
        QString mod;
        qint64 seen = 0;
    };
    /// What the file holds; first-seen times are 0 for items of the baseline.
    struct Stand
    {
        /// The first 32 hex digits of the account key's SHA-256.
        QString account;
        bool vodBase = false;
        bool seriesBase = false;
        bool liveBase = false;
        QHash<qint64, qint64> vod;
        QHash<qint64, qint64> live;
        QHash<qint64, Serie> series;
    };

private:
    QCoro::Task<> laden();
    QCoro::Task<> kontoPruefen(const QString &accountKey);
    /// Saves and then raises `changes`.
    QCoro::Task<> gespeichertMelden();
    bool frisch(qint64 timeMs, std::chrono::milliseconds window) const;

    const Clock &m_clock;
    Stand m_stand;
    /// Rises whenever the films or series known change: a comparison worked out on a worker from an older state is
    /// worked out again.
    quint64 m_fassung = 0;
    QHash<qint64, qint64> m_vodAdded;
    /// Counts the live syncs begun: only the latest list is applied.
    quint64 m_liveSyncs = 0;
    Observable<int> m_changes{0};
    bool m_schadenGemeldet = false;
    CacheFile m_file;
};

} // namespace tolvek
