#pragma once

#include "core/utils/seam.h"

#include <QCoro/QCoroTask>

class QWidget;

namespace tolvek {

/// How other screens open the pairing receiver as an awaited page. Tests install their own.
class PairPages : public Seam<PairPages>
{
public:
    virtual ~PairPages() = default;

    /// Pushes `PairReceiveScreen` above `context`'s page and answers true once access data were received and
    /// stored, false when its time ran out or the page was left. `flag` is the setup screen's: the page itself
    /// takes no argument.
    virtual QCoro::Task<bool> empfangen(QWidget *context, bool flag);
};

} // namespace tolvek
