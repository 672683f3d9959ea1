/*
 * Stores the first cancellation before emitting, so slots can already read its reason.
 */
#include "core/net/cancel_token.h"

namespace tolvek {

void CancelToken::cancel(const QString &reason)
{
    if (m_cancelled)
        return;
    m_cancelled = true;
    m_reason = reason;
    emit cancelled(reason);
}

} // namespace tolvek
