#pragma once

#include "core/utils/detached_task.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QFuture>
#include <QHash>
#include <QPromise>

#include <exception>
#include <functional>
#include <memory>

namespace tolvek {

/// Lets several callers share one running task per key: the first caller of a key starts it, everyone who
/// asks for that key while it runs awaits the same result (or the same exception), and the task runs once.
/// When it has finished the key is free again, so the next caller starts a new run; a result that should
/// last longer is cached by the caller. Each awaiter gets its own copy of the result. Used from one thread
/// (the event loop); the runs outlive this object when it is dropped while they are under way.
template <typename Key, typename T> class PendingResults
{
public:
    using Start = std::function<QCoro::Task<T>()>;

    /// The result of the run for `key`, started with `start` unless one is under way.
    QCoro::Task<T> share(Key key, Start start)
    {
        const std::shared_ptr<Runs> runs = m_runs;
        QFuture<T> result = runs->value(key);
        if (!runs->contains(key)) {
            auto promise = std::make_shared<QPromise<T>>();
            promise->start();
            result = promise->future();
            // Registered before the run starts: a run that ends without waiting must find its entry.
            runs->insert(key, result);
            startDetached(run(runs, std::move(key), std::move(promise), std::move(start)));
        }
        co_return co_await result;
    }

    bool isRunning(const Key &key) const { return m_runs->contains(key); }

private:
    using Runs = QHash<Key, QFuture<T>>;

    static QCoro::Task<> run(std::shared_ptr<Runs> runs, Key key, std::shared_ptr<QPromise<T>> promise, Start start)
    {
        try {
            T value = co_await start();
            runs->remove(key);
            promise->addResult(std::move(value));
        } catch (...) {
            runs->remove(key);
            promise->setException(std::current_exception());
        }
        promise->finish();
    }

    std::shared_ptr<Runs> m_runs = std::make_shared<Runs>();
};

} // namespace tolvek
