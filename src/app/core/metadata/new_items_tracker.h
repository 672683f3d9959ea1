#pragma once

#include "core/utils/observable.h"
#include "core/utils/seam.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace tolvek {

/// Seam for the tracker of films, series and live channels first seen lately. The plain default knows
/// nothing new and never changes; the tracker's own implementation raises `changes` after every change of
/// its first-seen data, so that views showing its counts rebuild.
class NewItemsTracker
{
public:
    virtual ~NewItemsTracker() = default;

    static NewItemsTracker &instance() { return Seam<NewItemsTracker>::instance(); }

    Observable<int> &changes() { return m_changes; }

    /// Records which of the loaded channels (`streamIds`) of the access `accountKey` ("<host>|<user>") are seen
    /// for the first time.
    virtual QCoro::Task<> syncLive(QSet<qint64> streamIds, QString accountKey)
    {
        Q_UNUSED(streamIds);
        Q_UNUSED(accountKey);
        co_return;
    }
    /// How many live channels count as new, as the tracker knows now.
    virtual int neueSenderAnzahl() const { return 0; }
    /// Whether the live channel was first seen within the last 28 days.
    virtual bool istSenderNeu(qint64 streamId) const
    {
        Q_UNUSED(streamId);
        return false;
    }

    /// Records the films of the access `accountKey` with their server "added" dates (none allowed);
    /// `kompletteListe` says the map is the whole list, so that films gone from it are forgotten.
    virtual QCoro::Task<> syncVod(QHash<qint64, std::optional<QDateTime>> added, QString accountKey,
                                  bool kompletteListe)
    {
        Q_UNUSED(added);
        Q_UNUSED(accountKey);
        Q_UNUSED(kompletteListe);
        co_return;
    }
    /// The same for series, with their last-modified texts.
    virtual QCoro::Task<> syncSeries(QHash<qint64, QString> lastModified, QString accountKey, bool kompletteListe)
    {
        Q_UNUSED(lastModified);
        Q_UNUSED(accountKey);
        Q_UNUSED(kompletteListe);
        co_return;
    }
    /// When the film was added on the server or first seen, in ms since the epoch; 0 when unknown or seen in the
    /// first sync of the access.
    virtual qint64 firstSeenMovie(qint64 streamId) const
    {
        Q_UNUSED(streamId);
        return 0;
    }
    /// When the series was first seen or last changed, in ms since the epoch; 0 when unknown or in the first sync.
    virtual qint64 firstSeenSeries(qint64 seriesId) const
    {
        Q_UNUSED(seriesId);
        return 0;
    }

private:
    Observable<int> m_changes{0};
};

} // namespace tolvek
