#pragma once

#include "core/support/remote_service.h"

#include <gtest/gtest.h>

namespace tolvek::test {

/// The remote help of every test that does not bring its own: a screen that offers it may open, but nothing asks
/// the maker's server for a code or for commands.
class QuietRemote final : public RemoteService
{
public:
    void startCodeRotation() override {}
    void stopCodeRotation() override { code.set(std::nullopt); }
    void cancelSession() override { active.set(false); }
};

/// Installs `QuietRemote` before each test; a test that exercises remote help installs its own afterwards.
class QuietRemotePerTest final : public ::testing::EmptyTestEventListener
{
public:
    void OnTestStart(const ::testing::TestInfo &) override { RemoteService::install(&m_quiet); }

private:
    QuietRemote m_quiet;
};

} // namespace tolvek::test
