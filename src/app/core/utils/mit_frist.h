#pragma once

#include "core/utils/detached_task.h"
#include "core/utils/scheduler.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QPromise>
#include <exception>
#include <memory>
#include <optional>
#include <utility>

namespace tolvek {

namespace frist_detail {

// One answer, taken once: the question's own or, after the time-out, none.
template <typename T> struct Antwort
{
    QPromise<std::optional<T>> promise;
    bool da = false;

    void geben(std::optional<T> wert)
    {
        if (std::exchange(da, true))
            return;
        promise.addResult(std::move(wert));
        promise.finish();
    }
    void scheitern(std::exception_ptr fehler)
    {
        if (std::exchange(da, true))
            return;
        promise.setException(fehler);
        promise.finish();
    }
};

template <typename T>
QCoro::Task<> abwarten(QCoro::Task<T> frage, std::shared_ptr<Antwort<T>> antwort, std::shared_ptr<void> halten)
{
    Q_UNUSED(halten);
    try {
        antwort->geben(co_await std::move(frage));
    } catch (...) {
        antwort->scheitern(std::current_exception());
    }
}

} // namespace frist_detail

/// The answer of `frage`, or none when it gives none within `ms` of `scheduler`; its failure passes to the
/// caller. The question runs on after a time-out, and `halten` (what it needs) stays alive until it ends.
template <typename T>
QCoro::Task<std::optional<T>> mitFrist(Scheduler &scheduler, qint64 ms, QCoro::Task<T> frage,
                                       std::shared_ptr<void> halten = {})
{
    auto antwort = std::make_shared<frist_detail::Antwort<T>>();
    antwort->promise.start();
    const QFuture<std::optional<T>> ende = antwort->promise.future();
    startDetached(frist_detail::abwarten(std::move(frage), antwort, std::move(halten)));
    scheduler.nachMs(ms, nullptr, [antwort] { antwort->geben(std::nullopt); });
    co_return co_await ende;
}

} // namespace tolvek
