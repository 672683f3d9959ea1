#pragma once

#include "core/utils/observable.h"

#include <QtGlobal>

namespace tolvek {

/// How many items the film and series lists load ahead, adapted to how fast frames are built.
class VorladeMenge
{
public:
    static constexpr int kMin = 14;
    static constexpr int kMax = 28;

    VorladeMenge() = default;
    VorladeMenge(const VorladeMenge &) = delete;
    VorladeMenge &operator=(const VorladeMenge &) = delete;

    static VorladeMenge &instance();

    int count() const { return m_count; }
    /// Raised by one on every change of the count.
    Observable<int> aenderungen{0};

    /// A measurement: `items` frames built in `durationMicros`.
    void melde(int items, qint64 durationMicros);

private:
    int m_count = kMin;
};

} // namespace tolvek
