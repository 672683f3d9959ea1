#pragma once

#include <QThreadPool>

#include <memory>
#include <utility>

namespace tolvek {

/// Hands `value` to a thread of the global pool, which drops it there. For the last reference to a large result
/// (hundreds of thousands of records) whose freeing alone would take the interface thread longer than a frame.
/// What `value` holds must be safe to release on another thread, as implicitly shared Qt values are.
template <typename T> void releaseOnWorker(T value)
{
    auto held = std::make_shared<T>(std::move(value));
    QThreadPool::globalInstance()->start([held = std::move(held)]() mutable { held.reset(); });
}

} // namespace tolvek
