#pragma once

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QFuture>
#include <QHash>
#include <QPromise>
#include <QString>

#include <exception>
#include <functional>
#include <memory>

namespace tolvek {

/// Lets callers that ask for the same key at the same time share one run of a task: the first caller starts it,
/// later ones await its result. The key is free again as soon as the run has ended, successful or not, so the next
/// caller starts afresh. For one thread.
template <typename T> class SharedTasks
{
public:
    QCoro::Task<T> run(QString key, std::function<QCoro::Task<T>()> start)
    {
        if (const auto laufend = m_laufend.constFind(key); laufend != m_laufend.cend()) {
            const QFuture<T> ergebnis = *laufend;
            co_return co_await ergebnis;
        }
        auto promise = std::make_shared<QPromise<T>>();
        promise->start();
        m_laufend.insert(key, promise->future());
        try {
            T ergebnis = co_await start();
            m_laufend.remove(key);
            promise->addResult(ergebnis);
            promise->finish();
            co_return ergebnis;
        } catch (...) {
            m_laufend.remove(key);
            promise->setException(std::current_exception());
            promise->finish();
            throw;
        }
    }

    bool laeuft(const QString &key) const { return m_laufend.contains(key); }

private:
    QHash<QString, QFuture<T>> m_laufend;
};

} // namespace tolvek
