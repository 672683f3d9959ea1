/*
 * Pushes a new receiver page through the navigator and waits for its answer; neither argument
 * influences the page.
 */
#include "features/pairing/pair_pages.h"

#include "features/pairing/pair_receive_screen.h"
#include "root/navigator.h"

namespace tolvek {

QCoro::Task<bool> PairPages::empfangen(QWidget *context, bool flag)
{
    Q_UNUSED(context);
    Q_UNUSED(flag);
    co_return co_await Navigator::instance().pushUndWarten(
        [](QWidget *parent) { return new PairReceiveScreen(parent); });
}

} // namespace tolvek
