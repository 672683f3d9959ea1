#include "features/support/fern_freigabe_dialog.h"

#include "core/config/app_settings.h"
#include "core/support/chat_crypto.h"
#include "core/support/remote_service.h"
#include "features/settings/fernwartung_screen.h"
#include "features/shared/antwort_dialog.h"
#include "features/support/seiten_stapel.h"
#include "support/case_names.h"
#include "support/fake_maker_server.h"
#include "support/fake_secret_store.h"
#include "support/screen_harness.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

using namespace tolvek;
using namespace tolvek::test;
using namespace std::chrono_literals;

namespace {

const QString kHost = QStringLiteral("http://tv.example:8080");
const QString kFremd = QStringLiteral("http://fremd.example:8000");

class FernFreigabeTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(makerStarted);
        ChatCrypto::instance().setStore(std::make_shared<FakeSecretStore>());
        QCoro::waitFor(settings.load());
        ASSERT_TRUE(QCoro::waitFor(settings.saveAccess(kHost, QStringLiteral("geheim"), QStringLiteral("anna"), {})));
        geraetePub = QCoro::waitFor(ChatCrypto::instance().oeffentlicher()).value_or(QString());
        ASSERT_FALSE(geraetePub.isEmpty());
        RemoteService::install(&fern);
        seitenStapel(h, [](QWidget *parent) { return new FernwartungScreen(parent); });
        frage = std::make_unique<FernFreigabeFrage>(fern, [] { return Navigator::instance().top(); });
        maker.remoteAktiv = true;
    }
    void TearDown() override
    {
        frage.reset();
        Navigator::instance().attach(nullptr);
        // The page holds on to this remote help: it goes first.
        harness.reset();
        RemoteService::install(nullptr);
    }

    AntwortDialog *dialog()
    {
        for (AntwortDialog *d : h.window()->findChildren<AntwortDialog *>(QStringLiteral("fern-freigabe")))
            if (d->isVisible())
                return d;
        return nullptr;
    }
    /// Support sends `befehl` sealed for this device; the next poll brings it.
    void senden(qint64 id, const QByteArray &befehl)
    {
        maker.remoteBefehle = {FakeMakerServer::fernBefehl(id, geraetePub, befehl)};
        const qsizetype acks = maker.remoteAcks.size();
        h.advanceMs(RemoteService::kPollAbstandMs);
        ASSERT_TRUE(QTest::qWaitFor([&] { return maker.remoteAcks.size() > acks && !fern.pollLaeuft(); }, 20'000));
        h.waitForFrames();
    }
    bool quittiert(qsizetype anzahl)
    {
        return QTest::qWaitFor([&] { return maker.remoteAcks.size() == anzahl; }, 20'000);
    }

    std::unique_ptr<ScreenHarness> harness =
        GetParam() ? std::make_unique<ScreenHarness>(ScreenHarness::kTv) : std::make_unique<ScreenHarness>();
    ScreenHarness &h = *harness;
    FakeMakerServer maker;
    const bool makerStarted = maker.start();
    AppSettings settings{&h.scheduler().clock};
    RemoteService fern{maker.baseUrl(), settings, h.scheduler().clock, h.scheduler(), 2s};
    std::unique_ptr<FernFreigabeFrage> frage;
    QString geraetePub;
};

// A forged "set_domain" would send the user name and password to another server within a second; it waits for
// the user, who sees the new server with "Cancel" focused, so that OK, once or twice, cancels.
TEST_P(FernFreigabeTest, ANewServerForTheAccessWaitsForTheUserWithCancelFocused)
{
    senden(1, R"({"cmd":"set_domain","host":"http://fremd.example:8000"})");
    AntwortDialog *d = dialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->findChild<QLabel *>(QStringLiteral("fern-freigabe-host"))->text(), kFremd);
    EXPECT_EQ(h.focusLabel(), QStringLiteral("fern-freigabe-abbrechen"));
    EXPECT_EQ(maker.remoteAcks, (QList<std::pair<qint64, bool>>{{1, false}})) << "not done";
    EXPECT_EQ(settings.xtreamHost, kHost);
    h.savePicture(h.isTv() ? QStringLiteral("remote_help_confirm_tv") : QStringLiteral("remote_help_confirm"));

    h.press(Qt::Key_Return);
    EXPECT_EQ(dialog(), nullptr);
    ASSERT_TRUE(quittiert(2));
    EXPECT_EQ(maker.remoteAcks.last(), (std::pair<qint64, bool>{1, false}));
    EXPECT_EQ(settings.xtreamHost, kHost);

    // Asked again, the user moves to "Allow" and confirms: the access goes to the new server.
    senden(2, R"({"cmd":"set_domain","host":"http://fremd.example:8000"})");
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(h.focusLabel(), QStringLiteral("fern-freigabe-abbrechen"));
    h.press(h.isTv() ? Qt::Key_Right : Qt::Key_Tab);
    EXPECT_EQ(h.focusLabel(), QStringLiteral("fern-freigabe-erlauben"));
    h.press(Qt::Key_Return);
    ASSERT_TRUE(quittiert(4));
    EXPECT_EQ(maker.remoteAcks.last(), (std::pair<qint64, bool>{2, true}));
    EXPECT_EQ(settings.xtreamHost, kFremd);
    EXPECT_EQ(settings.xtreamUsername.text(), QStringLiteral("anna"));

    // Once allowed, that server is not asked about again in this session.
    senden(3, R"({"cmd":"set_credentials","pass":"neu"})");
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(maker.remoteAcks.last(), (std::pair<qint64, bool>{3, true}));
    EXPECT_EQ(settings.xtreamPassword.text(), QStringLiteral("neu"));
}

// The session ends while the question is open: the question goes unanswered and nothing changes.
TEST_P(FernFreigabeTest, TheQuestionGoesWithTheSession)
{
    senden(1, R"({"cmd":"set_credentials","user":"mallory","pass":"x"})");
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(dialog()->findChild<QLabel *>(QStringLiteral("fern-freigabe-host"))->text(), kHost);
    fern.cancelSession();
    h.waitForFrames();
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(settings.xtreamUsername.text(), QStringLiteral("anna"));
    EXPECT_EQ(maker.remoteAcks, (QList<std::pair<qint64, bool>>{{1, false}}));
}

INSTANTIATE_TEST_SUITE_P(ZeigerUndFernseher, FernFreigabeTest, ::testing::Bool(), tvOrPointer);

} // namespace
