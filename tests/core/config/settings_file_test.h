/*
 * Gives tests a settings store with a temporary folder, a fake clock and an in-memory key ring,
 * and lets them write, read back and delete the settings file without going through the store. A
 * test can put a text in place, load a store from it and then compare what the file holds.
 */
#pragma once

#include "core/config/app_settings.h"
#include "core/utils/mask.h"
#include "support/fake_clock.h"
#include "support/fake_secret_store.h"
#include "support/temp_app_root.h"

#include <QFile>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tolvek::test {

/// A settings store on a temporary "settings.json" with an in-memory key ring.
class SettingsFileTest : public ::testing::Test
{
protected:
    using Json = nlohmann::ordered_json;

    void SetUp() override { Geheimfach::instance().setStore(m_store); }
    // Mask secrets are not part of the fixture and would otherwise carry over into the next test.
    void TearDown() override { setMaskSecrets({}); }

    QString file() const { return m_root.supportFile(AppSettings::kFileName); }
    void put(const std::string &text)
    {
        QFile f(file());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray::fromStdString(text));
    }
    Json stored() const
    {
        QFile f(file());
        if (!f.open(QIODevice::ReadOnly))
            return Json();
        // Parses without exceptions: broken text gives a discarded value, while a file that cannot
        // be opened gives null, so a test can tell the two apart.
        return Json::parse(f.readAll().toStdString(), nullptr, false);
    }
    void removeFiles() const
    {
        QFile::remove(file());
        QFile::remove(file() + QStringLiteral(".bak"));
    }
    std::unique_ptr<AppSettings> loaded()
    {
        auto settings = std::make_unique<AppSettings>(&m_clock);
        QCoro::waitFor(settings->load());
        return settings;
    }

    TempAppRoot m_root;
    FakeClock m_clock;
    std::shared_ptr<FakeSecretStore> m_store = std::make_shared<FakeSecretStore>();
};

} // namespace tolvek::test
