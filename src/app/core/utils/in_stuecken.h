#pragma once

#include <QtGlobal>

#include <functional>

namespace tolvek {

/// Runs `stueck(ab, bis)` over `anzahl` places in pieces of `groesse`: a run of more than one piece spreads them over
/// the global pool's free threads, the calling thread taking part, and returns when all are done. The caller never
/// waits for work queued behind other tasks, so a task of that pool may call it, on a pool of one thread too. Each
/// piece must write only its own places.
void inStuecken(qsizetype anzahl, qsizetype groesse, const std::function<void(qsizetype ab, qsizetype bis)> &stueck);

} // namespace tolvek
