#pragma once

#include "core/utils/observable.h"
#include "core/utils/seam.h"

#include <QCoro/QCoroTask>
#include <QSet>
#include <QString>
#include <QtGlobal>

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

private:
    Observable<int> m_changes{0};
};

} // namespace tolvek
