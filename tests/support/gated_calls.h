#pragma once

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QList>
#include <QPromise>

#include <functional>
#include <memory>

namespace tolvek::test {

/// A stand-in for an asynchronous fetch that the test answers when it likes, call by call; every call's
/// argument is recorded in `asked`.
template <typename Arg, typename Result> class GatedCalls
{
public:
    std::function<QCoro::Task<Result>(Arg)> fn()
    {
        return [this](Arg arg) { return wait(this, std::move(arg)); };
    }

    void answer(qsizetype call, Result result)
    {
        m_open[call]->addResult(std::move(result));
        m_open[call]->finish();
    }

    /// Answers every call still open, so that nothing resumes after the test.
    void answerOpen(const Result &result)
    {
        for (const auto &open : m_open)
            if (!open->future().isFinished()) {
                open->addResult(result);
                open->finish();
            }
    }

    QList<Arg> asked;

private:
    static QCoro::Task<Result> wait(GatedCalls *self, Arg arg)
    {
        self->asked << arg;
        auto promise = std::make_shared<QPromise<Result>>();
        promise->start();
        self->m_open << promise;
        const QFuture<Result> future = promise->future();
        co_return co_await future;
    }

    QList<std::shared_ptr<QPromise<Result>>> m_open;
};

} // namespace tolvek::test
