/*
 * Drives the support chat page through simulated keys and checks what the user sees and what the
 * fakes behind it recorded; each fixture test runs once for the pointer layout and once for the
 * television. The fixture installs fake support, remote help and recorder objects as the program's
 * global services, then `oeffnen` pushes a page that takes its clock and timer from the harness.
 * Tests prepare the fake's answer first, open the page, wait until it no longer loads, and only
 * then look at focus, widgets and counters. Refreshes are triggered by moving the harness clock,
 * while answers arrive through the real event loop, hence the many `qWaitFor` calls.
 */
#include "features/support/support_chat_screen.h"

#include "core/config/app_settings.h"
#include "core/support/remote_service.h"
#include "core/support/sprach_aufnahme.h"
#include "features/shared/antwort_dialog.h"
#include "features/shared/bild_rahmen.h"
#include "features/shared/tv_text_field.h"
#include "features/support/chat_bubble.h"
#include "features/support/chat_input_bar.h"
#include "features/support/chat_verlauf_ansicht.h"
#include "features/support/chat_verlauf_modell.h"
#include "features/support/seiten_stapel.h"
#include "features/support/support_fakes.h"
#include "features/support/tastatur_tippen.h"
#include "l10n/app_localizations.h"
#include "player/sprach_wiedergabe.h"
#include "root/messenger.h"
#include "root/navigator.h"
#include "support/case_names.h"
#include "support/fake_audio_rekorder.h"
#include "support/fake_player_controller.h"
#include "support/screen_harness.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPromise>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QTextBlock>
#include <gtest/gtest.h>

using namespace tolvek;
using namespace tolvek::test;

namespace {

/// Remote help that hands out one fixed code while a screen asks for one.
class CodeRemote final : public RemoteService
{
public:
    // Publishes the code at once and without a timer, so the code card can be checked as soon as
    // the page has loaded. The counter shows whether the page asked once or repeatedly.
    void startCodeRotation() override
    {
        ++starts;
        code.set(QStringLiteral("K7P2QX"));
    }
    // Withdraws the code as well as counting, so a test can see from `code` alone that closing the
    // page ended the display.
    void stopCodeRotation() override
    {
        ++stopps;
        code.set(std::nullopt);
    }
    // Empty, so that a cancel leaves the code and both counters as they are.
    void cancelSession() override {}

    int starts = 0;
    int stopps = 0;
};

// Builds a message at a fixed day in the 14 o'clock hour, so saved pictures do not change from run
// to run. `minute` must lie in 0 to 59, or the `QTime` is invalid.
ChatMessage nachricht(qint64 id, bool vomSupport, const QString &body, int minute,
                      std::optional<SprachAnhang> anhang = std::nullopt)
{
    ChatMessage m = FakeSupport::nachricht(id, vomSupport, body);
    m.at = QDateTime(QDate(2026, 3, 5), QTime(14, minute));
    m.anhang = std::move(anhang);
    return m;
}

// The length 12 is given explicitly because the literal begins with zero bytes, at which a plain C
// string would end: 4 bytes plus the 8 of "ftypM4A ". The literal is split after \x20 because the
// following "f" is itself a hex digit and would be read as part of the escape. With the filler the
// audio has 312 bytes; `sekunden` is only stated and does not depend on them.
SprachAnhang stimme(int sekunden)
{
    // The first bytes of an MP4 file: only audio that fits its type plays.
    return {QStringLiteral("audio/mp4"), sekunden,
            QByteArray("\0\0\0\x20"
                       "ftypM4A ",
                       12) +
                QByteArray(300, 'x')};
}

// Ids rise from 1 to 4, with 3 the newest from support and 4 the newest of all. The tests rely on
// that difference: the stored notice id must become 3, while the next refresh must ask from 4.
QList<ChatMessage> gespraech()
{
    return {nachricht(1, false, QStringLiteral("Hallo, mein Sender ARD ruckelt seit gestern Abend."), 2),
            nachricht(2, true,
                      QStringLiteral("Hallo Anna! Danke für die Nachricht. Bitte starten Sie die Box einmal neu und "
                                     "sagen Sie uns, ob es danach besser ist. <b>kein HTML</b>"),
                      7),
            nachricht(3, true, SprachAnhang::ersatzText(12), 9, stimme(12)),
            nachricht(4, false, SprachAnhang::ersatzText(5), 11, stimme(5))};
}

// The parameter is true for the television and false for the pointer layout; tests branch on
// `h.isTv()` where the keys to press differ.
class SupportChatScreenTest : public ::testing::TestWithParam<bool>
{
protected:
    // The fakes must be in place before a test opens the page, and the settings are a singleton
    // that outlives each test, so the values the tests compare are set afresh here.
    void SetUp() override
    {
        SupportService::install(&support);
        RemoteService::install(&remote);
        SprachAufnahme::setFabrik([this] { return std::make_unique<FakeAudioRekorder>(mikrofon); });
        // Zero is the starting point for two checks: the general chat raises it to 3, a playlist's
        // chat leaves it at 0.
        AppSettings::instance().supportHinweisId = 0;
        AppSettings::instance().supportName = QStringLiteral("Anna");
        // An empty page lies at the bottom of the stack, so that closing the chat leaves another
        // page on top and `top()` can be compared with the closed one.
        seitenStapel(h, [](QWidget *parent) { return new QWidget(parent); });
        Messenger::instance().attach(h.window(), &h.scheduler());
    }
    // The singletons outlive the fixture, whereas the fakes and the harness are its members and
    // are destroyed right after this. Everything installed in `SetUp` is therefore taken out again
    // here.
    void TearDown() override
    {
        Navigator::instance().attach(nullptr);
        Messenger::instance().attach(nullptr);
        SprachAufnahme::setFabrik(nullptr);
        SupportService::install(nullptr);
        RemoteService::install(nullptr);
    }

    // Without arguments this opens the general chat, with a key and a list name that of a
    // playlist. It returns after the first frames, not after the first answer, so callers wait for
    // `laedt()` to become false, except where the time before the answer is what they test.
    SupportChatScreen *oeffnen(std::optional<QString> key = std::nullopt, std::optional<QString> liste = std::nullopt)
    {
        // `key` and `liste` are captured by value, so the route does not depend on this function's
        // parameters still existing.
        Navigator::instance().push([this, key, liste](QWidget *parent) {
            return new SupportChatScreen(key, liste, parent, h.scheduler().clock, h.scheduler());
        });
        h.waitForFrames();
        auto *screen = qobject_cast<SupportChatScreen *>(Navigator::instance().top());
        // `EXPECT` instead of `ASSERT`, because a fatal gtest assertion can only be used in a
        // function returning void.
        EXPECT_NE(screen, nullptr);
        return screen;
    }
    // Asks for visibility relative to the page, so the state of the window around it plays no
    // part. A name that is not found counts as not visible, which suits widgets that are not
    // created at all.
    bool sichtbar(SupportChatScreen *screen, const char *name)
    {
        const auto *w = screen->findChild<QWidget *>(QString::fromLatin1(name));
        return w && w->isVisibleTo(screen);
    }
    // The label must exist, since its pointer is used directly; a hidden label still returns its
    // text.
    QString text(SupportChatScreen *screen, const char *name)
    {
        return screen->findChild<QLabel *>(QString::fromLatin1(name))->text();
    }
    // Searches from the window rather than the page. Hidden dialogs of the same name are passed
    // over, so a closed one that is still in the widget tree does not count as open.
    AntwortDialog *dialog(const QString &name)
    {
        for (AntwortDialog *d : h.window()->findChildren<AntwortDialog *>(name))
            if (d->isVisible())
                return d;
        return nullptr;
    }
    /// Walks the focus with `taste` until `ziel` has it.
    bool fokusNach(const QString &ziel, int taste)
    {
        QStringList weg;
        // Checks before each press, so a focus already on `ziel` costs no key, and stops after 12
        // presses so that an unreachable target fails instead of looping forever. `weg` keeps each
        // stop for the failure message.
        for (int i = 0; i < 12 && h.focusLabel() != ziel; ++i) {
            h.press(taste);
            weg << h.focusLabel();
        }
        // Reports the path and the class of the focused widget here, while the return value lets
        // the caller stop with `ASSERT_TRUE`.
        EXPECT_EQ(h.focusLabel().toStdString(), ziel.toStdString())
            << weg.join(QLatin1Char(' ')).toStdString() << " "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
        return h.focusLabel() == ziel;
    }
    /// Writes `eingabe` into the focused text field: typed with a keyboard, on the television through the
    /// on-screen keyboard.
    bool schreiben(const QString &eingabe)
    {
        // Turns each character into its Qt key: "7" becomes Key_0 + 7, "f" becomes Key_A + 5. This
        // holds only for digits and the letters a to z; blanks, umlauts and punctuation would give
        // the wrong key, and capitals are pressed like small letters.
        if (!h.isTv()) {
            for (const QChar c : eingabe)
                h.press(c.isDigit() ? Qt::Key_0 + c.digitValue() : Qt::Key_A + (c.toLower().unicode() - 'a'));
            return true;
        }
        // Return on the focused field brings up the on-screen keyboard, so the field must have the
        // focus before this is called.
        h.press(Qt::Key_Return);
        return tastaturTippen(h, eingabe);
    }
    QString meldung() { return Messenger::instance().sichtbarerText(); }

    FakeSupport support;
    CodeRemote remote;
    // Shared between the test and each recorder the factory makes, so a test can refuse the
    // microphone beforehand and still read the path or the number of live recorders once a
    // recorder is gone.
    std::shared_ptr<FakeAudioRekorder::Zustand> mikrofon = std::make_shared<FakeAudioRekorder::Zustand>();
    // Declared after the fakes, because members are destroyed in reverse order: the window and its
    // pages go first, while the services they use still exist.
    std::unique_ptr<ScreenHarness> harness =
        GetParam() ? std::make_unique<ScreenHarness>(ScreenHarness::kTv) : std::make_unique<ScreenHarness>();
    // Must stay below `harness`, which it dereferences during construction.
    ScreenHarness &h = *harness;
};

// Follows one conversation from loading through playback to a reply, with the keys alone. The fake
// returns whatever `support.antwort` holds at the time, so changing it between steps decides what
// the next refresh brings.
TEST_P(SupportChatScreenTest, TheConversationShowsItsBubblesAndTheCodeAndAReplyGoesOutByKeys)
{
    support.antwort.nachrichten = gespraech();
    SupportChatScreen *screen = oeffnen();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->laedt(); }, 5000));
    h.waitForFrames();
    EXPECT_EQ(screen->title(), QStringLiteral("Support"));
    EXPECT_EQ(support.namen, QStringList{QStringLiteral("Anna")});
    EXPECT_EQ(screen->modell()->rowCount(), 4);
    EXPECT_TRUE(sichtbar(screen, "support-chat-code-karte"));
    // The six characters of the code are shown in two groups of three.
    EXPECT_EQ(text(screen, "support-chat-code"), QStringLiteral("K7P 2QX"));
    EXPECT_TRUE(sichtbar(screen, "support-chat-verlauf"));
    EXPECT_TRUE(sichtbar(screen, "support-chat-mikro"));
    EXPECT_EQ(support.gesehen, 1);
    EXPECT_EQ(AppSettings::instance().supportHinweisId, 3) << "the newest support message of the general chat";
    EXPECT_EQ(h.focusLabel(), QStringLiteral("support-chat-feld"));
    h.savePicture(h.isTv() ? QStringLiteral("support_chat_tv") : QStringLiteral("support_chat"));

    // Up reaches the newest bubble; OK plays a voice message and, once more, stops it.
    SprachWiedergabe::instance().setPlayerFabrik([] { return std::make_unique<FakePlayerController>(false); });
    h.press(Qt::Key_Up);
    EXPECT_EQ(h.focusLabel(), QStringLiteral("nachricht-4"));
    h.press(Qt::Key_Up);
    EXPECT_EQ(h.focusLabel(), QStringLiteral("nachricht-3"));
    h.press(Qt::Key_Return);
    // The id being played is optional: 3 while the message plays, empty again once it is stopped.
    EXPECT_TRUE(QTest::qWaitFor([] { return SprachWiedergabe::instance().spielendeId().value() == 3; }, 5000))
        << h.logLines().join(QLatin1Char('\n')).toStdString();
    h.press(Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([] { return !SprachWiedergabe::instance().spielendeId().value(); }, 5000));
    // Playback is a singleton too, so the fake player's factory must not stay behind for later
    // tests.
    SprachWiedergabe::instance().setPlayerFabrik(nullptr);
    ASSERT_TRUE(fokusNach(QStringLiteral("support-chat-feld"), Qt::Key_Down));

    // The answer to the coming refresh holds only the new message. Together with the four already
    // shown this must give five rows, which proves that an answer is added to the list and does
    // not replace it.
    support.antwort.nachrichten = QList<ChatMessage>{nachricht(5, false, QStringLiteral("danke"), 12)};
    ASSERT_TRUE(schreiben(QStringLiteral("danke")));
    // With a keyboard, Return in the field sends. On the television the on-screen keyboard hands
    // the focus back to the field, and the send button has to be reached first.
    if (h.isTv()) {
        EXPECT_EQ(h.focusLabel(), QStringLiteral("support-chat-feld"));
        ASSERT_TRUE(fokusNach(QStringLiteral("support-chat-senden"), Qt::Key_Right));
    }
    h.press(Qt::Key_Return);
    // The first request was the load on opening, the second follows the sent message without the
    // clock being moved.
    ASSERT_TRUE(QTest::qWaitFor([&] { return support.sinces.size() == 2; }, 5000));
    EXPECT_EQ(support.gesendet,
              (QList<std::pair<QString, QString>>{{QStringLiteral("danke"), QStringLiteral("Anna")}}));
    EXPECT_EQ(support.sinces.last(), 4) << "a sent message refreshes from the last shown";
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->modell()->rowCount() == 5; }, 5000));
    EXPECT_EQ(screen->eingabe()->feld()->text(), QString());
    EXPECT_EQ(AppSettings::instance().supportName, QStringLiteral("Anna"));
}

// A chat opened for a playlist must name that playlist's key with each request, and must drop the
// key and the code when it closes. The notice id belongs to the general chat and stays at 0.
TEST_P(SupportChatScreenTest, APlaylistsChatNamesItsKeyUntilItClosesAndLeavesTheNoticeAlone)
{
    support.antwort.nachrichten = gespraech();
    AppSettings::instance().supportName.clear();
    SupportChatScreen *screen = oeffnen(QStringLiteral("abc123"), QStringLiteral("Meine Liste"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->laedt(); }, 5000));
    EXPECT_EQ(screen->title(), QStringLiteral("Support · Meine Liste"));
    EXPECT_EQ(support.namen, QStringList{QString()}) << "no display name is made up";
    EXPECT_EQ(AppSettings::instance().supportName, QString());
    EXPECT_EQ(AppSettings::instance().supportHinweisId, 0);
    EXPECT_EQ(remote.starts, 1);

    // Moves the clock by exactly one refresh interval; the wait is for `fertig`, the finished
    // requests, so the row count below is read after the second answer.
    h.advanceMs(SupportChatScreen::kAktualisierenMs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return support.fertig == 2; }, 5000));
    for (const std::optional<QString> &key : support.schluessel)
        EXPECT_EQ(key, QStringLiteral("abc123"));
    EXPECT_EQ(screen->modell()->rowCount(), 4) << "the same messages again are not shown twice";

    h.press(Qt::Key_Escape);
    EXPECT_NE(Navigator::instance().top(), screen);
    EXPECT_EQ(support.accountKeyOverride(), std::nullopt);
    EXPECT_EQ(remote.stopps, 1);
    EXPECT_EQ(remote.code.value(), std::nullopt);
    // Taken after closing, so the three intervals that follow would show up as a difference.
    const qsizetype abrufe = support.sinces.size();
    h.advanceMs(3 * SupportChatScreen::kAktualisierenMs);
    EXPECT_EQ(support.sinces.size(), abrufe) << "a closed chat asks nothing more";
}

// Without a display name of its own, support sees the user name of the current access instead of a key prefix:
// it is stored when the chat opens and named with every message.
TEST_P(SupportChatScreenTest, WithoutADisplayNameTheUserNameOfTheAccessIsNamed)
{
    AppSettings &einst = AppSettings::instance();
    // `SetUp` does not reset the user name, so the old value is kept here and put back at the end.
    const QString vorher = einst.xtreamUsername.text();
    einst.supportName.clear();
    // The blanks around the name show that it is trimmed before it is stored and sent.
    einst.xtreamUsername = QStringLiteral(" bert ");
    SupportChatScreen *screen = oeffnen();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->laedt(); }, 5000));
    EXPECT_EQ(support.namen, QStringList{QStringLiteral("bert")});
    EXPECT_EQ(einst.supportName, QStringLiteral("bert"));

    // Clears the name stored on opening. If the message still carries "bert", it was worked out
    // again while sending.
    einst.supportName.clear();
    ASSERT_TRUE(schreiben(QStringLiteral("hallo")));
    if (h.isTv()) {
        ASSERT_TRUE(fokusNach(QStringLiteral("support-chat-senden"), Qt::Key_Right));
    }
    h.press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !support.gesendet.isEmpty(); }, 5000));
    EXPECT_EQ(support.gesendet.first().second, QStringLiteral("bert")) << "taken at the time of sending";
    einst.xtreamUsername = vorher;
}

// A very long message shows its start in a bubble of bounded height; OK on it opens the whole text, laid out as it
// scrolls into view.
TEST_P(SupportChatScreenTest, AVeryLongMessageShowsItsStartAndTheWholeTextOnRequest)
{
    // Five characters repeated 40,000 times give 200,000, far more than a bubble should lay out.
    const QString lang = QStringLiteral("Wort ").repeated(40'000);
    support.antwort.nachrichten = {nachricht(1, true, lang, 3)};
    SupportChatScreen *screen = oeffnen();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->laedt(); }, 5000));
    h.waitForFrames();
    auto *ansicht = screen->findChild<ChatVerlaufAnsicht *>();
    ASSERT_NE(ansicht, nullptr);
    EXPECT_LT(ansicht->visualRect(ansicht->model()->index(0, 0)).height(), 1000);

    h.press(Qt::Key_Up);
    ASSERT_EQ(h.focusLabel(), QStringLiteral("nachricht-1"));
    h.press(Qt::Key_Return);
    AntwortDialog *ganz = dialog(QStringLiteral("ganze-nachricht"));
    ASSERT_NE(ganz, nullptr);
    const auto *text = ganz->findChild<QPlainTextEdit *>(QStringLiteral("ganze-nachricht-text"));
    ASSERT_NE(text, nullptr);
    // The view splits the text into paragraphs at blanks, and `toPlainText` returns each split as
    // a line feed. Turning these back into blanks must give the original exactly.
    EXPECT_EQ(text->toPlainText().replace(QLatin1Char('\n'), QLatin1Char(' ')), lang);
    h.press(Qt::Key_Escape);
    EXPECT_EQ(dialog(QStringLiteral("ganze-nachricht")), nullptr);
}

// "Show all" on a message as long as the list's body cap allows, without a blank: the view gets the text a piece at
// a time, in paragraphs it lays out one by one as they come into sight, never the whole text in one turn; the whole
// text arrives, and the view stays at its start meanwhile.
TEST_P(SupportChatScreenTest, AMessageAtTheCapComesIntoTheWholeTextViewPieceByPiece)
{
    // Without a blank there is no natural place to split, so the view has to cut inside the run of
    // characters.
    const QString lang(SupportService::kListeHoechstens, QLatin1Char('x'));
    support.antwort.nachrichten = {nachricht(1, true, lang, 3)};
    SupportChatScreen *screen = oeffnen();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->laedt(); }, 5000));
    h.waitForFrames();
    auto *ansicht = screen->findChild<ChatVerlaufAnsicht *>();
    ASSERT_NE(ansicht, nullptr);

    // Opened without a frame after it, to see what the first turn gave the view.
    if (h.isTv()) {
        h.press(Qt::Key_Up);
        ASSERT_EQ(h.focusLabel(), QStringLiteral("nachricht-1"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    } else {
        const QRect zeile = ansicht->visualRect(ansicht->model()->index(0, 0));
        // Clicks 40 pixels in from the row's left edge at half its height, to land on the bubble.
        QTest::mouseClick(ansicht->viewport(), Qt::LeftButton, {}, QPoint(zeile.left() + 40, zeile.center().y()));
    }
    auto *text = h.window()->findChild<QPlainTextEdit *>(QStringLiteral("ganze-nachricht-text"));
    ASSERT_NE(text, nullptr);
    constexpr int kStueckHoechstens = 50'000;
    // Read before any further frame, so it measures the first piece alone; the count includes the
    // document's closing paragraph mark.
    EXPECT_LE(text->document()->characterCount(), kStueckHoechstens);
    int groesstesStueck = 0;
    // The third argument is the number of characters added by one change. Connected after the
    // first piece, it records the largest of the later ones.
    QObject::connect(text->document(), &QTextDocument::contentsChange,
                     [&](int, int, int dazu) { groesstesStueck = std::max(groesstesStueck, dazu); });
    h.waitForFrames();
    // Shows that later pieces did arrive; otherwise the upper bound below would hold trivially at
    // 0.
    EXPECT_GT(groesstesStueck, 0);
    EXPECT_LE(groesstesStueck, kStueckHoechstens);

    int laengsterAbsatz = 0;
    for (QTextBlock absatz = text->document()->begin(); absatz.isValid(); absatz = absatz.next())
        laengsterAbsatz = std::max(laengsterAbsatz, absatz.length());
    // A block's length counts its paragraph separator: 1000 characters and 1 separator make 1001.
    EXPECT_LE(laengsterAbsatz, 1001);
    // The message has no line feeds of its own, so those found here come from the splitting and
    // are removed before comparing. A plain comparison inside `EXPECT_TRUE` keeps the huge text
    // out of a failure message.
    EXPECT_TRUE(text->toPlainText().remove(QLatin1Char('\n')) == lang) << "the whole text, nothing twice";
    EXPECT_EQ(text->verticalScrollBar()->value(), 0);
    h.press(Qt::Key_Escape);
    EXPECT_EQ(dialog(QStringLiteral("ganze-nachricht")), nullptr);
}

// The promise holds back the fake's first answer, so the refresh interval can pass while that
// request is still open.
TEST_P(SupportChatScreenTest, ATickDuringARefreshIsSkipped)
{
    QPromise<void> halt;
    halt.start();
    support.halten = halt.future();
    support.antwort.nachrichten = gespraech();
    SupportChatScreen *screen = oeffnen();
    ASSERT_EQ(support.sinces.size(), 1);
    EXPECT_TRUE(sichtbar(screen, "support-chat-eingabe")) << "the input bar shows while the first answer is out";
    h.advanceMs(SupportChatScreen::kAktualisierenMs);
    // Still one request: the tick neither starts a second one nor waits for the first.
    EXPECT_EQ(support.sinces.size(), 1);
    halt.finish();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->laedt(); }, 5000));
    support.halten.reset();
    EXPECT_EQ(screen->modell()->rowCount(), 4);
    h.advanceMs(SupportChatScreen::kAktualisierenMs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return support.fertig == 2; }, 5000));
    // The first request starts from 0 and the next from id 4, the last one shown. Only two entries
    // also means that the skipped tick was not made up for.
    EXPECT_EQ(support.sinces, (QList<qint64>{0, 4}));
}

// Both cases hide the input, the empty note and the code; only the missing provider, which the
// user can do something about, also offers the two buttons.
TEST_P(SupportChatScreenTest, WithoutAChannelOnlyTheHintShows)
{
    struct Fall
    {
        SupportKanal kanal;
        QString text;
        bool verbinden;
    };
    const L l = L::of(h.window());
    for (const Fall &fall : {Fall{SupportKanal::keinNetz, l.supNoServerNoKey(), false},
                             Fall{SupportKanal::keinAnbieter, l.supNoSupportForPlaylist(), true}}) {
        support.kanal = fall.kanal;
        SupportChatScreen *screen = oeffnen();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->laedt(); }, 5000));
        EXPECT_FALSE(sichtbar(screen, "support-chat-eingabe"));
        EXPECT_FALSE(sichtbar(screen, "support-chat-leer"));
        EXPECT_FALSE(sichtbar(screen, "support-chat-code-karte")) << "no code while the channel is not ready";
        EXPECT_TRUE(sichtbar(screen, "support-chat-hinweis"));
        EXPECT_EQ(text(screen, "support-chat-hinweis-text"), fall.text);
        EXPECT_EQ(sichtbar(screen, "support-chat-hinweis-verbinden"), fall.verbinden);
        EXPECT_EQ(sichtbar(screen, "support-chat-hinweis-app"), fall.verbinden);
        // Closes the page before the next case, as the channel is set anew for each page opened.
        Navigator::instance().pop();
        h.waitForFrames();
    }
}

// Goes through the dialog three times: with a code, with an empty field and with Escape. Only the
// first may reach the service.
TEST_P(SupportChatScreenTest, TheConnectDialogSendsATrimmedCodeInCapitalsAndNothingBlank)
{
    support.kanal = SupportKanal::keinAnbieter;
    support.anbieter = QStringLiteral("Kabel Nord");
    SupportChatScreen *screen = oeffnen();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->laedt(); }, 5000));
    ASSERT_TRUE(fokusNach(QStringLiteral("support-chat-hinweis-verbinden"), Qt::Key_Down));
    h.press(Qt::Key_Return);
    ASSERT_NE(dialog(QStringLiteral("support-verbinden")), nullptr);
    EXPECT_EQ(h.focusLabel(), QStringLiteral("support-verbinden-code"));
    const QString bild = h.isTv() ? QStringLiteral("support_connect_tv") : QStringLiteral("support_connect");
    // Submitting the field answers the dialog: the on-screen keyboard's OK does, and so does Return.
    if (h.isTv())
        h.savePicture(bild);
    ASSERT_TRUE(schreiben(QStringLiteral("7f3ka9qc")));
    if (!h.isTv()) {
        auto *feld = dialog(QStringLiteral("support-verbinden"))->findChild<QLineEdit *>();
        // The capitals are already in the field while typing, not just in what is sent: "7f3ka9qc"
        // reads "7F3KA9QC".
        EXPECT_EQ(feld->text(), QStringLiteral("7F3KA9QC"));
        h.hoverSweep();
        h.savePicture(bild);
        h.press(Qt::Key_Return);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !meldung().isEmpty(); }, 5000));
    EXPECT_EQ(support.codes, QStringList{QStringLiteral("7F3KA9QC")});
    EXPECT_EQ(meldung(), QStringLiteral("Connected to Kabel Nord."));

    // A blank code and Cancel send nothing and say nothing.
    Messenger::instance().schliessen();
    ASSERT_TRUE(fokusNach(QStringLiteral("support-chat-hinweis-verbinden"), Qt::Key_Down));
    h.press(Qt::Key_Return);
    // On the television the buttons lie below the field, "Cancel" first and OK to its right; with
    // a keyboard, Tab walks there.
    if (h.isTv()) {
        ASSERT_TRUE(fokusNach(QStringLiteral("support-verbinden-abbrechen"), Qt::Key_Down));
    }
    ASSERT_TRUE(fokusNach(QStringLiteral("support-verbinden-ok"), h.isTv() ? Qt::Key_Right : Qt::Key_Tab));
    h.press(Qt::Key_Return);
    h.waitForFrames();
    EXPECT_EQ(dialog(QStringLiteral("support-verbinden")), nullptr);
    // Works without moving the focus, because closing the dialog returned it to the connect
    // button.
    h.press(Qt::Key_Return);
    ASSERT_NE(dialog(QStringLiteral("support-verbinden")), nullptr);
    h.press(Qt::Key_Escape);
    h.waitForFrames();
    EXPECT_EQ(dialog(QStringLiteral("support-verbinden")), nullptr);
    EXPECT_EQ(support.codes.size(), 1);
    EXPECT_EQ(meldung(), QString());
}

// First a refused message, then one whose answer comes only after the chat has closed.
TEST_P(SupportChatScreenTest, AFailedSendKeepsTheTextAndAClosedChatIgnoresLateAnswers)
{
    support.sendenOk = false;
    SupportChatScreen *screen = oeffnen();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->laedt(); }, 5000));
    EXPECT_TRUE(sichtbar(screen, "support-chat-leer"));
    // Set directly because `schreiben` cannot type blanks. The message goes out trimmed as
    // "hilfe", while the field keeps the blanks, so nothing the user wrote is lost.
    screen->eingabe()->feld()->setText(QStringLiteral("  hilfe  "));
    QCoro::waitFor(screen->eingabe()->senden());
    EXPECT_EQ(support.gesendet.value(0).first, QStringLiteral("hilfe"));
    EXPECT_EQ(screen->eingabe()->feld()->text(), QStringLiteral("  hilfe  "));
    EXPECT_EQ(meldung(), QStringLiteral("Sending failed — please try again."));
    EXPECT_EQ(support.sinces.size(), 1) << "nothing to refresh after a refused message";

    QPromise<void> halt;
    halt.start();
    support.sendenHalten = halt.future();
    support.sendenOk = true;
    ChatInputBar *eingabe = screen->eingabe();
    // A QCoro task starts running when called and returns at its first wait, here the held answer.
    // That is why `sendet()` is already true in the next line, before the event loop has run.
    QCoro::Task<> senden = eingabe->senden();
    EXPECT_TRUE(eingabe->sendet());
    h.press(Qt::Key_Escape);
    EXPECT_NE(Navigator::instance().top(), screen);
    halt.finish();
    // Runs the send to its end after its page was closed; the coroutine has to cope with that and
    // must not start a refresh.
    QCoro::waitFor(std::move(senden));
    EXPECT_EQ(support.sinces.size(), 1) << "no refresh for a closed chat";
}

// Recording time comes from the harness clock, so the lengths are exact and the test does not wait
// for them in real time.
TEST_P(SupportChatScreenTest, TheMicrophoneRecordsShowsItsTimeAndSendsTheVoiceMessage)
{
    SupportChatScreen *screen = oeffnen();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->laedt(); }, 5000));
    MikroKnopf *mikro = screen->eingabe()->mikro();
    ASSERT_NE(mikro, nullptr);
    ASSERT_TRUE(fokusNach(QStringLiteral("support-chat-mikro"), Qt::Key_Right));
    h.press(Qt::Key_Return);
    ASSERT_TRUE(mikro->nimmtAuf());
    // The focus moves to the stop button as recording starts, so a second Return ends and sends
    // it; afterwards it is back on the microphone.
    EXPECT_EQ(h.focusLabel(), QStringLiteral("support-chat-mikro-stop"));
    h.advanceMs(2000);
    EXPECT_EQ(mikro->zeitText(), QStringLiteral("0:02"));
    h.press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return support.sprachen.size() == 1; }, 5000));
    EXPECT_EQ(support.sprachen[0].sekunden, 2);
    EXPECT_EQ(support.sprachen[0].audio, mikrofon->inhalt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !mikro->nimmtAuf(); }, 5000));
    EXPECT_EQ(h.focusLabel(), QStringLiteral("support-chat-mikro"));

    // The limit ends a long recording by itself.
    h.press(Qt::Key_Return);
    h.advanceMs(75'000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return support.sprachen.size() == 2; }, 5000));
    // The clock ran 75 seconds, but the recording was cut at the limit of 60 and sent without a
    // key press.
    EXPECT_EQ(support.sprachen[1].sekunden, 60);
}

// Three ways to end without a message; the empty `sprachen` at the end covers all of them.
TEST_P(SupportChatScreenTest, TooShortNoMicrophoneAndClosingWhileRecordingSendNothing)
{
    SupportChatScreen *screen = oeffnen();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->laedt(); }, 5000));
    const L l = L::of(screen);
    ASSERT_TRUE(fokusNach(QStringLiteral("support-chat-mikro"), Qt::Key_Right));
    h.press(Qt::Key_Return);
    // Half a second is below the shortest length accepted, so stopping gives a hint instead of a
    // message.
    h.advanceMs(500);
    h.press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return meldung() == l.supVoiceTooShort(); }, 5000));

    mikrofon->erlaubt = false;
    ASSERT_TRUE(fokusNach(QStringLiteral("support-chat-mikro"), Qt::Key_Right));
    h.press(Qt::Key_Return);
    EXPECT_EQ(meldung(), l.supVoiceNoMic());
    EXPECT_FALSE(screen->eingabe()->mikro()->nimmtAuf());

    mikrofon->erlaubt = true;
    h.press(Qt::Key_Return);
    ASSERT_TRUE(screen->eingabe()->mikro()->nimmtAuf());
    // Copied while recording, to check the same file before and after the chat closes.
    const QString datei = mikrofon->pfad;
    EXPECT_TRUE(QFile::exists(datei));
    h.press(Qt::Key_Escape);
    EXPECT_FALSE(QFile::exists(datei)) << "the recording is thrown away with the chat";
    EXPECT_EQ(mikrofon->lebende, 0);
    EXPECT_TRUE(support.sprachen.isEmpty());
}

TEST_P(SupportChatScreenTest, WithoutARecorderNoMicrophoneShows)
{
    // Replaces the factory from `SetUp` before the page opens, since the input bar is built
    // without a microphone when there is none.
    SprachAufnahme::setFabrik(nullptr);
    SupportChatScreen *screen = oeffnen();
    EXPECT_EQ(screen->eingabe()->mikro(), nullptr);
    EXPECT_FALSE(sichtbar(screen, "support-chat-mikro"));
}

TEST_P(SupportChatScreenTest, AnInstallationWithoutTheRecordersLibrariesOffersNoMicrophoneAndSaysWhy)
{
    int gemacht = 0;
    // The second function answers whether the recorder's libraries are present. As it says no, the
    // first must never be called, which `gemacht` counts.
    SprachAufnahme::setFabrik(
        [&gemacht] {
            ++gemacht;
            return std::unique_ptr<AudioRekorder>();
        },
        [] { return false; });
    support.antwort.nachrichten = gespraech();
    SupportChatScreen *screen = oeffnen();
    EXPECT_EQ(screen->eingabe()->mikro(), nullptr);
    EXPECT_FALSE(sichtbar(screen, "support-chat-mikro"));
    ASSERT_TRUE(sichtbar(screen, "support-chat-ohne-sprache"));
    EXPECT_EQ(text(screen, "support-chat-ohne-sprache"), L::of(screen).supVoiceUnavailable());
    EXPECT_EQ(gemacht, 0) << "no recorder is asked for";
    h.savePicture(h.isTv() ? QStringLiteral("support_chat_without_voice_tv")
                           : QStringLiteral("support_chat_without_voice"));

    // With the libraries the microphone is back and nothing is said.
    SprachAufnahme::setFabrik([this] { return std::make_unique<FakeAudioRekorder>(mikrofon); }, [] { return true; });
    // A new page is opened because the open one was built while the libraries were reported
    // missing.
    Navigator::instance().pop();
    h.waitForFrames();
    screen = oeffnen();
    EXPECT_NE(screen->eingabe()->mikro(), nullptr);
    EXPECT_FALSE(sichtbar(screen, "support-chat-ohne-sprache"));
}

// `Bool()` supplies false and true, so each test above runs in both layouts, with `tvOrPointer`
// naming the runs.
INSTANTIATE_TEST_SUITE_P(PointerAndTv, SupportChatScreenTest, ::testing::Bool(), tvOrPointer);

// Single digits are padded: the 5th of March at 14:07 gives "05.03. 14:07", and nine o'clock gives
// "09:00". The year is left out.
TEST(ChatBubbleZeit, DayMonthHoursAndMinutesWithTwoDigits)
{
    EXPECT_EQ(ChatBubble::zeitText(QDateTime(QDate(2026, 3, 5), QTime(14, 7))), QStringLiteral("05.03. 14:07"));
    EXPECT_EQ(ChatBubble::zeitText(QDateTime(QDate(2026, 12, 24), QTime(9, 0))), QStringLiteral("24.12. 09:00"));
}

} // namespace
