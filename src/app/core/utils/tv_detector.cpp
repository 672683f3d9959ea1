/*
 * Answers without asking the system: a definite false, not the empty "unknown".
 */
#include "core/utils/tv_detector.h"

namespace tolvek {

QCoro::Task<std::optional<bool>> isAndroidTv()
{
    co_return false;
}

} // namespace tolvek
