#pragma once

#include "core/utils/observable.h"
#include "core/utils/seam.h"

namespace tolvek {

/// Seam for the tracker of films and series first seen in the last 24 hours. The plain default never
/// changes; the tracker's own implementation raises `changes` after every change of its first-seen data,
/// so that views showing its counts rebuild.
class NewItemsTracker
{
public:
    virtual ~NewItemsTracker() = default;

    static NewItemsTracker &instance() { return Seam<NewItemsTracker>::instance(); }

    Observable<int> &changes() { return m_changes; }

private:
    Observable<int> m_changes{0};
};

} // namespace tolvek
