#pragma once

#include "core/utils/observable.h"
#include "core/utils/seam.h"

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
