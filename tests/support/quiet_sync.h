#pragma once

#include "core/sync/sync_service.h"

#include <gtest/gtest.h>

namespace tolvek::test {

/// The sync of every test that does not bring its own: it never reaches the maker's server, however the test
/// configures the access, and leaves no upload running past the test.
class QuietSync final : public SyncService
{
public:
    void scheduleUpload() override {}
    void pushNow() override {}
    QCoro::Task<bool> uploadNow(bool) override { co_return true; }
    QCoro::Task<> flush() override { co_return; }
    QCoro::Task<> pullAndMerge() override { co_return; }
    QCoro::Task<> pullAfterSetup() override { co_return; }
    QCoro::Task<> holenWennNeuer() override { co_return; }
};

/// Installs `QuietSync` before each test; a test that exercises the sync installs its own afterwards.
class QuietSyncPerTest final : public ::testing::EmptyTestEventListener
{
public:
    void OnTestStart(const ::testing::TestInfo &) override { SyncService::install(&m_quiet); }

private:
    QuietSync m_quiet;
};

} // namespace tolvek::test
