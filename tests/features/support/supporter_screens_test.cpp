/*
 * Walks through the supporter's side of the chat with the keyboard or the remote: sign-in with a
 * second factor, the inbox of customer threads and the chat behind a thread. The screens lie on
 * the navigator's stack and talk to a fake service, which returns scripted answers and records
 * each request made here. A test presses keys, waits until the request has been recorded and the
 * screen is idle, and then compares focus, models and records. Clock and timer belong to the
 * harness, so expiry dates and the periodic refresh do not depend on real time.
 */
#include "core/config/app_settings.h"
#include "features/shared/bild_rahmen.h"
#include "features/shared/tv_text_field.h"
#include "features/support/chat_input_bar.h"
#include "features/support/chat_verlauf_modell.h"
#include "features/support/seiten_stapel.h"
#include "features/support/support_fakes.h"
#include "features/support/supporter_chat_screen.h"
#include "features/support/supporter_inbox_screen.h"
#include "features/support/supporter_login_screen.h"
#include "features/support/supporter_thread_liste.h"
#include "features/support/tastatur_tippen.h"
#include "l10n/app_localizations.h"
#include "root/navigator.h"
#include "support/case_names.h"
#include "support/screen_harness.h"

#include <QLabel>
#include <QStackedWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace tolvek;
using namespace tolvek::test;

namespace {

// The present in seconds since the epoch. The harness clock takes microseconds, hence the factor
// of a million in SetUp, and the expiry times of the threads are offsets from this value.
constexpr qint64 kJetzt = 1'800'000'000;

// Makes a thread for the inbox. An empty name leaves the title to the account key, and an expiry
// of 0 means that no date is shown.
ChatThread thread(const QString &key, const QString &name, qint64 expiresAt, const QString &letzte, int unread)
{
    ChatThread t;
    t.accountKey = key;
    t.displayName = name;
    t.expiresAt = expiresAt;
    t.lastBody = letzte;
    t.unread = unread;
    return t;
}

// The parameter is true for the television and false for the pointer. The fake service is declared
// before the harness, so it outlives the window and the screens in it.
class SupporterScreensTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        SupportService::install(&support);
        h.scheduler().clock.setMicros(kJetzt * 1'000'000);
        // The bottom page is an empty widget, so oben() gives nullptr until a test has pushed a
        // screen of its own.
        seitenStapel(h, [](QWidget *parent) { return new QWidget(parent); });
    }
    void TearDown() override
    {
        Navigator::instance().attach(nullptr);
        SupportService::install(nullptr);
    }

    /// Writes `eingabe` into the focused field: typed, or on the television through the on-screen keyboard, whose
    /// OK submits the field.
    bool schreiben(const QString &eingabe)
    {
        // Turns characters into key codes by their distance from '0' or 'a', so "n" becomes Key_A
        // + 13. This holds for digits and the letters a to z; other characters would give
        // unrelated keys. Nothing is submitted on this path, so the callers press Return
        // themselves.
        if (!h.isTv()) {
            for (const QChar c : eingabe)
                h.press(c.isDigit() ? Qt::Key_0 + c.digitValue() : Qt::Key_A + (c.unicode() - 'a'));
            return true;
        }
        h.press(Qt::Key_Return);
        return tastaturTippen(h, eingabe);
    }
    // Presses the key until the wanted element has the focus, at most 12 times, so that an
    // unreachable target fails instead of looping forever. No key is pressed if the focus is
    // already there. The labels are compared as std::string to be readable in a failure message.
    bool fokusNach(const QString &ziel, int taste)
    {
        for (int i = 0; i < 12 && h.focusLabel() != ziel; ++i)
            h.press(taste);
        EXPECT_EQ(h.focusLabel().toStdString(), ziel.toStdString());
        return h.focusLabel() == ziel;
    }
    // Gives nullptr when the page on top is of another type, which lets a test wait for a screen
    // to appear.
    template <class T> T *oben() { return qobject_cast<T *>(Navigator::instance().top()); }
    // Both modes save their pictures under the same base name, and the suffix keeps one from
    // overwriting the other.
    QString bild(const char *name)
    {
        return QString::fromLatin1(name) + (h.isTv() ? QStringLiteral("_tv") : QString());
    }

    FakeSupport support;
    std::unique_ptr<ScreenHarness> harness =
        GetParam() ? std::make_unique<ScreenHarness>(ScreenHarness::kTv) : std::make_unique<ScreenHarness>();
    ScreenHarness &h = *harness;
};

TEST_P(SupporterScreensTest, SignInAsksForTheCodeKeepsTheFieldsAndOpensTheInbox)
{
    const QString bitte = QStringLiteral("Bitte den 2FA-Code aus deiner Authenticator-App eingeben.");
    // Two sign-ins are scripted: the first fails with this text and asks for a code, the second
    // has no error text and so succeeds.
    support.anmeldeAntworten = {{bitte, true}, {std::nullopt, false}};
    Navigator::instance().push([](QWidget *parent) { return new SupporterLoginScreen(parent); });
    h.waitForFrames();
    auto *login = oben<SupporterLoginScreen>();
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(h.focusLabel(), QStringLiteral("supporter-login-user"));
    ASSERT_TRUE(schreiben(QStringLiteral("anna")));
    // The remote moves between fields with the arrows, the keyboard with Tab.
    ASSERT_TRUE(fokusNach(QStringLiteral("supporter-login-passwort"), h.isTv() ? Qt::Key_Down : Qt::Key_Tab));
    ASSERT_TRUE(schreiben(QStringLiteral("geheim")));
    if (!h.isTv())
        h.press(Qt::Key_Return);
    // The request is recorded before its answer reaches the screen, so a second wait follows until
    // the screen is no longer busy. Reading the error label after the first wait alone could be
    // too early.
    ASSERT_TRUE(QTest::qWaitFor([&] { return support.anmeldungen.size() == 1; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !login->beschaeftigt(); }, 5000));
    // The code is still empty in the first attempt, and the fourth entry is the lifetime asked
    // for.
    EXPECT_EQ(support.anmeldungen[0], (QStringList{"anna", "geheim", "", "session"}));
    const auto *fehler = login->findChild<QLabel *>(QStringLiteral("supporter-login-fehler"));
    EXPECT_TRUE(fehler->isVisible());
    EXPECT_EQ(fehler->text(), bitte);
    EXPECT_EQ(h.focusLabel(), QStringLiteral("supporter-login-code")) << "the code field shows and takes the focus";
    EXPECT_EQ(login->findChildren<TvTextField *>().value(0)->text(), QStringLiteral("anna")) << "fields kept";
    h.hoverSweep();
    h.savePicture(bild("supporter_login"));

    ASSERT_TRUE(schreiben(QStringLiteral("123456")));
    if (!h.isTv())
        h.press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return oben<SupporterInboxScreen>() != nullptr; }, 5000));
    // The second request carries name and password again although only the code was typed, so the
    // screen must have kept both.
    EXPECT_EQ(support.anmeldungen[1], (QStringList{"anna", "geheim", "123456", "session"}));
}

TEST_P(SupporterScreensTest, TheInboxListsTheThreadsAndItsChatAnswers)
{
    // Three threads for three kinds of row: without a name and with three days left, with tags in
    // its name and no expiry, and expired since yesterday.
    support.threads = QList<ChatThread>{
        thread(QStringLiteral("a1b2c3d4e5f6a7b8"), {}, kJetzt + 3 * 86'400, QStringLiteral("Bild friert ein"), 2),
        thread(QStringLiteral("ff00ee11dd22cc33"), QStringLiteral("Jonas <b>K</b>"), 0, QStringLiteral("Danke!"), 0),
        thread(QStringLiteral("9988776655443322"), QStringLiteral("Mara"), kJetzt - 86'400,
               QStringLiteral("Seit gestern geht nichts mehr"), 1)};
    Navigator::instance().push(
        [this](QWidget *parent) { return new SupporterInboxScreen(parent, h.scheduler().clock, h.scheduler()); });
    h.waitForFrames();
    auto *inbox = oben<SupporterInboxScreen>();
    ASSERT_NE(inbox, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !inbox->laedt(); }, 5000));
    h.waitForFrames();
    const SupporterThreadModell *modell = inbox->modell();
    ASSERT_EQ(modell->rowCount(), 3);
    const auto zelle = [modell](int zeile, int rolle) { return modell->index(zeile, 0).data(rolle); };
    // Without a name the title uses the first eight characters of the account key.
    EXPECT_EQ(zelle(0, SupporterThreadModell::TitelRolle), QStringLiteral("Customer a1b2c3d4"));
    const QString ablauf = SupporterThreadModell::ablaufText(kJetzt + 3 * 86'400);
    EXPECT_EQ(zelle(0, SupporterThreadModell::UntertitelRolle),
              QStringLiteral("Expires %1 • Bild friert ein").arg(ablauf));
    EXPECT_EQ(zelle(1, SupporterThreadModell::TitelRolle), QStringLiteral("Jonas <b>K</b>"));
    // With no expiry the subtitle is the last message alone, without a date or the dot between
    // them.
    EXPECT_EQ(zelle(1, SupporterThreadModell::UntertitelRolle), QStringLiteral("Danke!"));
    EXPECT_TRUE(zelle(2, SupporterThreadModell::BaldRolle).toBool()) << "an expired line is marked";
    EXPECT_EQ(h.focusLabel(), QStringLiteral("thread-a1b2c3d4e5f6a7b8"));
    h.hoverSweep();
    h.savePicture(bild("supporter_inbox"));

    // A failed refresh keeps the list.
    support.threads.reset();
    // An empty optional is a failed request, unlike an empty list. Moving the harness clock by one
    // refresh interval triggers the second fetch, and the three rows must survive it.
    h.advanceMs(SupporterInboxScreen::kAktualisierenMs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return support.threadAbrufe == 2; }, 5000));
    EXPECT_EQ(modell->rowCount(), 3);

    ChatMessage frage = FakeSupport::nachricht(7, false, QStringLiteral("Hallo, seit dem Update fehlen Sender."));
    // Fixed times, as the fake's helper leaves the time unset and the chat appears in a saved
    // picture.
    frage.at = QDateTime(QDate(2026, 12, 16), QTime(9, 30));
    ChatMessage antwort = FakeSupport::nachricht(8, true, QStringLiteral("Welche Sender genau?"));
    antwort.at = QDateTime(QDate(2026, 12, 16), QTime(9, 41));
    support.supporterNachrichten = QList<ChatMessage>{frage, antwort};
    h.press(Qt::Key_Down);
    EXPECT_EQ(h.focusLabel(), QStringLiteral("thread-ff00ee11dd22cc33"));
    h.press(Qt::Key_Return);
    h.waitForFrames();
    auto *chat = oben<SupporterChatScreen>();
    ASSERT_NE(chat, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !chat->laedt(); }, 5000));
    h.waitForFrames();
    EXPECT_EQ(chat->title(), QStringLiteral("Jonas <b>K</b>"));
    // The chat is opened for the key of the chosen row and asks from 0, that is for the whole
    // conversation.
    EXPECT_EQ(support.supporterAbrufe.value(0), std::make_pair(QStringLiteral("ff00ee11dd22cc33"), qint64(0)));
    ASSERT_EQ(chat->modell()->rowCount(), 2);
    // The second message comes from support, and on this side of the chat that counts as one's
    // own.
    EXPECT_TRUE(chat->modell()->index(1, 0).data(ChatVerlaufModell::EigeneRolle).toBool())
        << "the supporter's own answer stands on the right";
    EXPECT_EQ(h.focusLabel(), QStringLiteral("support-chat-feld"));
    h.hoverSweep();
    h.savePicture(bild("supporter_chat"));

    ASSERT_TRUE(schreiben(QStringLiteral("ard")));
    // On the television the OK of the on-screen keyboard ends the typing without sending, so the
    // focus has to move to the send button. With a keyboard, Return in the field sends at once.
    if (h.isTv()) {
        ASSERT_TRUE(fokusNach(QStringLiteral("support-chat-senden"), Qt::Key_Right));
    }
    h.press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return support.supporterAbrufe.size() == 2; }, 5000));
    EXPECT_EQ(support.antworten, (QList<std::pair<QString, QString>>{{"ff00ee11dd22cc33", "ard"}}));
    // The refresh asks from id 8, the last one known. The fake returns both messages regardless,
    // so the unchanged row count shows that the model drops ids it already has.
    EXPECT_EQ(support.supporterAbrufe.last().second, 8) << "the answer comes through the refresh after it";
    EXPECT_EQ(chat->modell()->rowCount(), 2) << "the same messages again are not shown twice";

    // Taken before the way back, so that exactly one more fetch is expected. The inbox must also
    // be the same object as before, not a new one.
    const int vorher = support.threadAbrufe;
    h.press(Qt::Key_Escape);
    EXPECT_EQ(oben<SupporterInboxScreen>(), inbox);
    EXPECT_TRUE(QTest::qWaitFor([&] { return support.threadAbrufe == vorher + 1; }, 5000)) << "refreshed on return";
}

// A line whose name and last message are as long as the list's body cap allows: its row measures and elides only a
// line's worth of either, on one line.
TEST_P(SupporterScreensTest, AnInboxRowTakesOnlyALinesWorthOfAHugeNameAndMessage)
{
    // The piece has 21 characters, so the division gives as many repeats as fit below the cap. Its
    // line breaks and runs of blanks check that the row collapses them.
    const QString riesig = QStringLiteral("Bitte\n\nneu   starten ").repeated(SupportService::kListeHoechstens / 21);
    support.threads =
        QList<ChatThread>{thread(QStringLiteral("a1b2c3d4e5f6a7b8"), riesig, kJetzt + 3 * 86'400, riesig, 1)};
    Navigator::instance().push(
        [this](QWidget *parent) { return new SupporterInboxScreen(parent, h.scheduler().clock, h.scheduler()); });
    h.waitForFrames();
    auto *inbox = oben<SupporterInboxScreen>();
    ASSERT_NE(inbox, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !inbox->laedt(); }, 5000));
    h.waitForFrames();
    const QModelIndex zeile = inbox->modell()->index(0, 0);
    const QString titel = zeile.data(SupporterThreadModell::TitelRolle).toString();
    const QString untertitel = zeile.data(SupporterThreadModell::UntertitelRolle).toString();
    for (const QString &text : {titel, untertitel}) {
        // A loose bound: far more than a row can show, but far below the cap. It fails if the row
        // hands the whole text on.
        EXPECT_LT(text.size(), 1'000);
        EXPECT_TRUE(text.endsWith(QStringLiteral("…")));
        EXPECT_FALSE(text.contains(QLatin1Char('\n')));
    }
    EXPECT_TRUE(titel.startsWith(QStringLiteral("Bitte neu starten Bitte neu starten")));
    // The date stands in front of the message, so the shortening must leave it whole and cut at
    // the end.
    EXPECT_TRUE(untertitel.startsWith(
        QStringLiteral("Expires %1 • Bitte neu starten").arg(SupporterThreadModell::ablaufText(kJetzt + 3 * 86'400))));
    h.savePicture(bild("supporter_inbox_long"));
}

TEST_P(SupporterScreensTest, AnEmptyInboxSaysSo)
{
    // The fake's threads are an empty list by default, which is a successful answer with no
    // requests and leads to the hint, not to an error.
    Navigator::instance().push(
        [this](QWidget *parent) { return new SupporterInboxScreen(parent, h.scheduler().clock, h.scheduler()); });
    h.waitForFrames();
    auto *inbox = oben<SupporterInboxScreen>();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !inbox->laedt(); }, 5000));
    const auto *leer = inbox->findChild<QLabel *>(QStringLiteral("supporter-inbox-leer"));
    EXPECT_TRUE(leer->isVisible());
    EXPECT_EQ(leer->text(), QStringLiteral("No customer requests."));
}

INSTANTIATE_TEST_SUITE_P(PointerAndTv, SupporterScreensTest, ::testing::Bool(), tvOrPointer);

} // namespace
