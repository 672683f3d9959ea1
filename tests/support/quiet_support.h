#pragma once

#include "core/support/support_service.h"

#include <gtest/gtest.h>

namespace tolvek::test {

/// The support service of every test that does not bring its own: it never reaches the maker's server, however
/// the test configures the access.
class QuietSupport final : public SupportService
{
public:
    QCoro::Task<> checkUnread() override { co_return; }
    QCoro::Task<ChatAbruf> fetch(qint64) override { co_return ChatAbruf{std::nullopt, QStringLiteral("still")}; }
    QCoro::Task<> markSeen() override { co_return; }
    QCoro::Task<SupportKanal> schluesselTauschen(QString) override { co_return SupportKanal::keinNetz; }
    QCoro::Task<bool> send(QString, QString) override { co_return false; }
    QCoro::Task<bool> sendSprache(SprachAnhang, QString) override { co_return false; }
    QCoro::Task<std::optional<QString>> attachToReseller(QString) override { co_return std::nullopt; }
    QCoro::Task<> reportExpiry(std::optional<QDateTime>) override { co_return; }
};

/// Installs `QuietSupport` before each test; a test that exercises the support service installs its own
/// afterwards.
class QuietSupportPerTest final : public ::testing::EmptyTestEventListener
{
public:
    void OnTestStart(const ::testing::TestInfo &) override { SupportService::install(&m_quiet); }

private:
    QuietSupport m_quiet;
};

} // namespace tolvek::test
