#pragma once

#include "core/xtream/xtream_parsers.h"

#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

namespace tolvek {

/// One of the three big list parsers.
template <typename Item> using ListParser = ProviderResult<QList<Item>> (*)(ParseJob);

/// Runs `parse` in a worker thread with the job moved into it, so that the parser holds the only reference to
/// the reply and reads it in place. Handed to the worker as an argument instead, the job would reach the parser as
/// a copy (the worker passes its stored arguments on as copies), and a shared reply is copied piece by piece.
template <typename Item> QFuture<ProviderResult<QList<Item>>> parseInWorker(ListParser<Item> parse, ParseJob job)
{
    return QtConcurrent::run([parse, job = std::move(job)]() mutable { return parse(std::move(job)); });
}

} // namespace tolvek
