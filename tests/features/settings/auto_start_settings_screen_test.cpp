#include "core/config/app_settings.h"
#include "core/config/autostart_eintrag.h"
#include "core/utils/method_channel.h"
#include "features/settings/settings_row.h"
#include "features/settings/settings_ziele.h"
#include "host/channel_registry.h"
#include "host/method_codec.h"
#include "root/navigator.h"
#include "support/app_root.h"
#include "support/screen_harness.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

using namespace tolvek;
using namespace tolvek::test;
using namespace Qt::StringLiterals;

namespace {

// A host without a handler for any channel, as on this platform: every call is answered "no handler" at once; the
// calls are kept to be read.
class OhneHandler final : public host::ChannelRegistry
{
public:
    void setHandler(const QString &, Handler) override {}
    void send(const QString &channel, const QByteArray &message, ReplyFn reply) override
    {
        if (const auto call = host::MethodCodec::decodeCall(message))
            calls << std::pair(channel + u' ' + call->method, call->arguments.toMap());
        reply({});
    }
    QList<std::pair<QString, QVariantMap>> calls;
};

// The playback group over a plain first page, its start card leading to the autostart page; the configuration
// folder is the test's own.
class AutoStartTest : public ::testing::Test
{
public:
    AutoStartTest() { einrichten(); }
    explicit AutoStartTest(ScreenHarness::Tv tv) : h(tv) { einrichten(); }
    ~AutoStartTest() override
    {
        MethodChannel::setRegistry(nullptr);
        AppSettings::instance().autoStartOnBoot = AppSettings::instance().autoStartOnWake = false;
    }

    void einrichten()
    {
        const bool tv = AppSettings::instance().tvMode;
        QCoro::waitFor(AppSettings::instance().load());
        AppSettings::instance().tvMode = tv;
        AppSettings::instance().autoStartOnBoot = AppSettings::instance().autoStartOnWake = false;
        MethodChannel::setRegistry(&host);
        showAppRoot(h, [](QWidget *parent) { return new QWidget(parent); });
    }
    void gruppeOeffnen()
    {
        Navigator::instance().push(settingsZielRoute(SettingsZiel::wiedergabe, u"Playback"_s));
        h.waitForFrames();
    }
    // Down the group to the start card and into the autostart page by OK.
    void ueberDieStartkarte()
    {
        for (int i = 0; i < 12 && h.focusLabel() != u"wiedergabe-start"_s; ++i)
            h.press(Qt::Key_Down);
        ASSERT_EQ(h.focusLabel(), "wiedergabe-start");
        h.press(Qt::Key_Select);
        h.waitForFrames();
        ASSERT_EQ(Navigator::instance().top()->objectName(), "autostart-settings");
    }
    SettingsRow *row(const QString &name) const { return Navigator::instance().top()->findChild<SettingsRow *>(name); }
    // Waits until the page's last change has reached the channel.
    bool gesendet(qsizetype anzahl)
    {
        const bool da = QTest::qWaitFor([&] { return host.calls.size() >= anzahl; }, 10'000);
        h.waitForFrames();
        return da;
    }
    QString eintrag() const
    {
        QFile f(AutostartEintrag::pfad());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    QVariantMap gesendetAn(bool boot, bool wake) const { return {{u"onBoot"_s, boot}, {u"onWake"_s, wake}}; }

    ScreenHarness h;
    OhneHandler host;
};

class AutoStartSettingsScreenTest : public AutoStartTest
{};

class AutoStartSettingsTvTest : public AutoStartTest
{
public:
    AutoStartSettingsTvTest() : AutoStartTest(ScreenHarness::kTv) {}
};

// By the remote from the playback group: "after switching the box on" stores the flag, sends both flags and writes
// the autostart entry, so the start card reads that the program starts by itself; switched off again, the entry
// and nothing else of the folder is gone.
TEST_F(AutoStartSettingsTvTest, SwitchingOnBootWritesTheEntryAndTheStartCardFollowsTheDisk)
{
    const QString ordner = QFileInfo(AutostartEintrag::pfad()).absolutePath();
    ASSERT_TRUE(ordner.startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")));
    gruppeOeffnen();
    ASSERT_NO_FATAL_FAILURE(ueberDieStartkarte());
    EXPECT_EQ(h.focusLabel(), "autostart-boot");
    EXPECT_FALSE(row(u"autostart-boot"_s)->an());
    h.savePicture(u"autostart_settings_tv"_s);

    h.press(Qt::Key_Select);
    ASSERT_TRUE(gesendet(1));
    EXPECT_EQ(host.calls[0].first, "qvn/autostart set");
    EXPECT_EQ(host.calls[0].second, gesendetAn(true, false));
    EXPECT_TRUE(AppSettings::instance().autoStartOnBoot);
    EXPECT_TRUE(row(u"autostart-boot"_s)->an());
    const QString text = eintrag();
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\n")) << text.toStdString();
    EXPECT_TRUE(text.contains(u"\nName=Tolvek\n"_s));
    EXPECT_TRUE(text.contains(u"\nExec=\""_s + QCoreApplication::applicationFilePath() + u"\"\n"_s))
        << text.toStdString();
    EXPECT_TRUE(h.logLines().filter(u"AUTOSTART"_s).isEmpty());

    h.press(Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([this] { return row(u"wiedergabe-start"_s)->zeile() == "Starts by itself"; }, 10'000));
    EXPECT_EQ(h.focusLabel(), "wiedergabe-start");

    QFile nachbar(ordner + u"/anderes.desktop"_s);
    ASSERT_TRUE(nachbar.open(QIODevice::WriteOnly));
    nachbar.close();
    ASSERT_NO_FATAL_FAILURE(ueberDieStartkarte());
    ASSERT_TRUE(QTest::qWaitFor([this] { return row(u"autostart-boot"_s)->an(); }, 10'000)) << "read from the disk";
    h.press(Qt::Key_Select);
    ASSERT_TRUE(gesendet(2));
    EXPECT_EQ(host.calls[1].second, gesendetAn(false, false));
    EXPECT_FALSE(QFile::exists(AutostartEintrag::pfad()));
    EXPECT_EQ(QDir(ordner).entryList(QDir::Files | QDir::Hidden), QStringList{"anderes.desktop"});
}

// "After waking" has no counterpart here: it is stored and sent, and nothing starts by itself.
TEST_F(AutoStartSettingsScreenTest, OnWakeAloneIsStoredAndSentButStartsNothing)
{
    gruppeOeffnen();
    ASSERT_NO_FATAL_FAILURE(ueberDieStartkarte());
    // The start after switching on works: the note stands under the wake switch only, not in the general box.
    QWidget *seite = Navigator::instance().top();
    const auto *unterstuetzt = seite->findChild<QLabel *>(u"autostart-wake-unsupported"_s);
    ASSERT_NE(unterstuetzt, nullptr);
    EXPECT_EQ(unterstuetzt->text(), "This system does not have that function.");
    const QWidget *box = seite->findChild<QWidget *>(u"autostart-info"_s);
    EXPECT_FALSE(box->isAncestorOf(unterstuetzt));
    const auto oben = [seite](const QWidget *w) { return w->mapTo(seite, QPoint()).y(); };
    const QWidget *wecken = row(u"autostart-wake"_s);
    EXPECT_GE(oben(unterstuetzt), oben(wecken) + wecken->height());
    EXPECT_LT(oben(unterstuetzt), oben(box));
    for (const QLabel *l : seite->findChildren<QLabel *>()) {
        if (l != unterstuetzt && l->isVisible()) {
            EXPECT_NE(l->text(), unterstuetzt->text()) << "said once, beside the wake switch";
        }
    }
    h.press(Qt::Key_Down);
    ASSERT_EQ(h.focusLabel(), "autostart-wake");
    h.press(Qt::Key_Select);
    ASSERT_TRUE(gesendet(1));
    EXPECT_EQ(host.calls[0].second, gesendetAn(false, true));
    EXPECT_TRUE(row(u"autostart-wake"_s)->an());
    EXPECT_FALSE(QFile::exists(AutostartEintrag::pfad()));
    h.hoverSweep();
    h.savePicture(u"autostart_settings"_s);
    h.press(Qt::Key_Escape);
    // The group's look at the disk has run and been shown.
    QThreadPool::globalInstance()->waitForDone();
    h.waitForFrames();
    EXPECT_EQ(row(u"wiedergabe-start"_s)->zeile(), "Starts only on request");
    // What the page stored is in the settings file.
    AppSettings::instance().autoStartOnWake = false;
    QCoro::waitFor(AppSettings::instance().load());
    EXPECT_TRUE(AppSettings::instance().autoStartOnWake);
}

// A configuration folder that cannot take the entry: the line in the log, the switch and the stored flag off.
TEST_F(AutoStartSettingsScreenTest, AFolderThatCannotBeWrittenKeepsTheSwitchOffAndLogs)
{
    const QString ordner = QFileInfo(AutostartEintrag::pfad()).absolutePath();
    QFile sperre(ordner);
    ASSERT_TRUE(sperre.open(QIODevice::WriteOnly)) << "a file where the folder would go";
    sperre.close();
    gruppeOeffnen();
    ASSERT_NO_FATAL_FAILURE(ueberDieStartkarte());
    h.press(Qt::Key_Select);
    ASSERT_TRUE(gesendet(1));
    EXPECT_EQ(host.calls[0].second, gesendetAn(false, false));
    EXPECT_FALSE(row(u"autostart-boot"_s)->an());
    EXPECT_FALSE(AppSettings::instance().autoStartOnBoot);
    const QStringList zeilen = h.logLines().filter(u"AUTOSTART Eintrag nicht geschrieben: "_s);
    ASSERT_EQ(zeilen.size(), 1);
    EXPECT_TRUE(zeilen[0].contains(ordner)) << zeilen[0].toStdString();
}

} // namespace
