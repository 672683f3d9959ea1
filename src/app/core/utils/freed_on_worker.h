#pragma once

#include <QThreadPool>

#include <memory>
#include <utility>

namespace tolvek {

/// A `T` made of `args` and shared, which its last owner hands to a worker thread to be destroyed: freeing a list of
/// a million entries would cost the interface thread tenths of a second. Only for data that any thread may destroy.
template <class T, class... Args> std::shared_ptr<const T> makeFreedOnWorker(Args &&...args)
{
    return std::shared_ptr<const T>(new T(std::forward<Args>(args)...), [](const T *data) {
        if (QThreadPool *pool = QThreadPool::globalInstance())
            pool->start([data] { delete data; });
        else
            delete data;
    });
}

/// Hands `value`, the last owner of what it holds, to a worker thread to be destroyed there.
template <class T> void freeOnWorker(T value)
{
    (void)makeFreedOnWorker<T>(std::move(value));
}

} // namespace tolvek
