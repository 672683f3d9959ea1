#pragma once

#include "core/utils/freed_on_worker.h"
#include "core/utils/pending_results.h"

#include <QCoro/QCoroTask>
#include <QHash>

#include <functional>
#include <memory>
#include <utility>

namespace tolvek {

/// Values fetched once per key and held until they are dropped: everyone who asks for a key while its fetch runs
/// shares that one fetch (`PendingResults`), and a held value answers at once. Dropping forgets the held values
/// and makes the fetches under way keep nothing: their callers still get their answers, but a late answer never
/// becomes the held value of a newer state. `follow` drops everything when a revision moves. Used from one thread
/// (the event loop); fetches under way outlive the memo when it is destroyed. What is dropped is freed on a worker
/// thread, so `T` must be data that any thread may destroy.
template <typename Key, typename T> class Memo
{
public:
    using Start = std::function<QCoro::Task<T>()>;
    /// Whether an answer is held; without one every answer is. A failure that is not held is asked for again.
    using Keep = std::function<bool(const T &)>;

    /// The held value of `key`, else the answer of the fetch under way for it, else of a new one made by `start`.
    QCoro::Task<T> get(Key key, Start start, Keep keep = {})
    {
        const std::shared_ptr<State> state = m_state;
        if (const auto held = state->held.constFind(key); held != state->held.cend()) {
            T copy = *held;
            co_return copy;
        }
        const quint64 generation = state->generation;
        typename PendingResults<Key, T>::Start run = [state, key, generation, start = std::move(start),
                                                      keep = std::move(keep)]() -> QCoro::Task<T> {
            T value = co_await start();
            if (state->generation == generation && (!keep || keep(value)))
                state->held.insert(key, value);
            co_return value;
        };
        co_return co_await state->pending.share(std::move(key), std::move(run));
    }

    bool holds(const Key &key) const { return m_state->held.contains(key); }

    void drop()
    {
        // The held values may be the last owners of lists of a million entries, which take the interface thread
        // tenths of a second to free.
        freeOnWorker(std::exchange(m_state->held, {}));
        m_state->pending = {};
        ++m_state->generation;
    }

    /// Drops everything when `revision` is not the one seen last.
    void follow(int revision)
    {
        if (revision == m_state->revision)
            return;
        m_state->revision = revision;
        drop();
    }

private:
    struct State
    {
        QHash<Key, T> held;
        PendingResults<Key, T> pending;
        quint64 generation = 0;
        int revision = -1;
    };

    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace tolvek
