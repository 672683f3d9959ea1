#pragma once

#include "core/utils/safe_file.h"
#include "core/utils/seam.h"

namespace tolvek::test {

/// While it lives, every crash-safe file write fails in its last step, as on a full or broken disk.
class FailingFileCalls final : public SafeFileCalls
{
public:
    FailingFileCalls() { Seam<SafeFileCalls>::install(this); }
    FailingFileCalls(const FailingFileCalls &) = delete;
    FailingFileCalls &operator=(const FailingFileCalls &) = delete;
    ~FailingFileCalls() override { Seam<SafeFileCalls>::install(nullptr); }
    bool renameOver(const QString &, const QString &) override { return false; }
};

} // namespace tolvek::test
