#pragma once

#include "core/diagnostics/memory_janitor.h"
#include "core/sync/sync_service.h"

#include <QStringList>

namespace tolvek::test {

/// Counts the shell's sync polls and the uploads that pending profile data start.
struct ZaehlSync final : SyncService
{
    QCoro::Task<> holenWennNeuer() override
    {
        ++holen;
        co_return;
    }
    void pushNow() override { ++pushes; }
    int holen = 0;
    int pushes = 0;
};

/// Keeps the reasons for which the shell asked to release memory.
class Hausmeister final : public MemoryJanitor
{
public:
    void entlaste(QString grund, bool, bool) override { gruende << grund; }
    QStringList gruende;
};

} // namespace tolvek::test
