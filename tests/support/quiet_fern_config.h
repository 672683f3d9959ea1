#pragma once

#include "core/support/briefkasten.h"
#include "core/support/fern_config_service.h"

#include <gtest/gtest.h>

namespace tolvek::test {

/// The remote configuration of every test that does not bring its own: it counts its watchers like the real one,
/// but never registers, polls or applies anything.
class QuietFernConfig final : public FernConfigService
{
public:
    void start() override {}
    QCoro::Task<bool> runde() override { co_return true; }
};

/// The mailbox of every test that does not bring its own: it takes no name and reads nothing.
class QuietBriefkasten final : public Briefkasten
{
public:
    void setzeName(const QString &) override {}
    QCoro::Task<> pruefen() override { co_return; }
};

/// Installs both before each test; a test that exercises one installs its own afterwards.
class QuietFernConfigPerTest final : public ::testing::EmptyTestEventListener
{
public:
    void OnTestStart(const ::testing::TestInfo &) override
    {
        FernConfigService::install(&m_fernConfig);
        Briefkasten::install(&m_briefkasten);
    }

private:
    QuietFernConfig m_fernConfig;
    QuietBriefkasten m_briefkasten;
};

} // namespace tolvek::test
