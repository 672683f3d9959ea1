#include "features/pairing/pair_receive_screen.h"

namespace tolvek {

QCoro::Task<bool> PairReceiveScreen::empfangen(QWidget *context, bool flag)
{
    Q_UNUSED(context);
    Q_UNUSED(flag);
    co_return false;
}

} // namespace tolvek
