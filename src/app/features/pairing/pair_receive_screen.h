#pragma once

#include "core/utils/seam.h"

#include <QCoro/QCoroTask>

class QWidget;

namespace tolvek {

/// Receives the access data from another device by pairing. Plain default until pairing exists: nothing can be
/// received, so it answers false at once.
class PairReceiveScreen : public Seam<PairReceiveScreen>
{
public:
    virtual ~PairReceiveScreen() = default;

    /// Shows the pairing page over `context`'s route and answers true once access data were received and stored,
    /// false when the time ran out, nothing came or the page was left.
    virtual QCoro::Task<bool> empfangen(QWidget *context, bool flag);
};

} // namespace tolvek
