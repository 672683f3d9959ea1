/*
 * Drives the announcement of support messages from the unread count to what the user sees: a
 * dialog on the page on top, or running text over an active video band. A test scripts the answer
 * of the fake service, starts the announcement detached and then reads the dialog, the band, the
 * stored message id and the count of seen marks. The stored id lives in the process-wide settings
 * and the services are installed globally, so the fixture resets both around each test. The last
 * tests check the shortening of the band's text on its own, one of them in a child process.
 */
#include "features/support/support_hinweis.h"

#include "core/config/app_settings.h"
#include "core/support/support_laufschrift.h"
#include "core/utils/detached_task.h"
#include "features/shared/antwort_dialog.h"
#include "features/shared/bild_rahmen.h"
#include "features/shared/fokus_knopf.h"
#include "features/shared/scroll_text.h"
#include "features/support/lange_nachricht.h"
#include "features/support/seiten_stapel.h"
#include "features/support/support_fakes.h"
#include "l10n/app_localizations.h"
#include "root/navigator.h"
#include "support/case_names.h"
#include "support/screen_harness.h"

#include <QLabel>
#include <QPromise>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>

using namespace tolvek;
using namespace tolvek::test;

namespace {

// Builds a bare page with one focusable button at a fixed place, so that the page has a focus
// target of its own. The button's object name is the page name plus "-knopf", which keeps the two
// apart in a search by name.
QWidget *seite(QWidget *parent, const QString &name)
{
    auto *page = new QWidget(parent);
    page->setObjectName(name);
    auto *knopf = new FokusKnopf(
        name, [] {}, page);
    knopf->setObjectName(name + QStringLiteral("-knopf"));
    knopf->setGeometry(40, 40, 200, 40);
    return page;
}

// Holds blank lines and a literal tag on purpose: a dialog that read the body as rich text or
// collapsed its blanks would no longer give back the same string.
const QString kLang = QStringLiteral(
    "Hallo Anna,\n\nwir haben Ihre Leitung geprüft: <b>x</b> Der Server Ihres Anbieters war heute Nacht für zwei "
    "Stunden nicht erreichbar. Seit 6 Uhr läuft wieder alles. Bitte starten Sie die Box einmal neu, dann sollten "
    "alle Sender wieder da sein. Wenn nicht, schreiben Sie uns einfach hier zurück.\n\nViele Grüße\nIhr Support");

// Runs each test twice, with true for the television harness and false for the pointer one. The
// marquee takes pointers to the scheduler and its clock, so the scheduler is declared before it
// and destroyed after it. The harness with its window comes later still and is gone before the
// marquee and the fake service.
class SupportHinweisTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        SupportService::install(&support);
        SupportLaufschrift::install(&laufschrift);
        // The settings object outlives a test, and an id left by an earlier one would silence
        // messages with small ids in the next.
        AppSettings::instance().supportHinweisId = 0;
        hinweis.setChatOeffnen([this] { ++chats; });
        seitenStapel(h, [](QWidget *parent) { return seite(parent, QStringLiteral("start")); });
        // An unread count above zero is the precondition for a fetch. With 0 the announcement ends
        // before asking the service, as the table of quiet cases shows.
        support.ungelesen().melden(1);
    }
    void TearDown() override
    {
        // A dialog left open ends its announcement with the test's own service, before anything goes away.
        if (AntwortDialog *dialog = offen()) {
            // The seen mark follows the closing asynchronously, so the count is taken first and
            // the wait is for it to grow. Uninstalling the service earlier would leave the running
            // announcement to finish without it.
            const int vorher = support.gesehen;
            dialog->closeNow();
            EXPECT_TRUE(QTest::qWaitFor([&] { return support.gesehen > vorher; }, 5000));
        }
        Navigator::instance().attach(nullptr);
        SupportService::install(nullptr);
        SupportLaufschrift::install(nullptr);
    }

    // Starts the announcement without waiting for its end, because it stays suspended while a
    // dialog is open or a fetch is held. The frames after it give the dialog time to be built and
    // laid out.
    void zeigen(QWidget *context)
    {
        startDetached(hinweis.vielleichtZeigen(context));
        h.waitForFrames();
    }
    // Returns the visible notice, or nullptr. Visibility is checked because a closed dialog may
    // still hang in the window's tree, and finding that one would make a finished notice look
    // open.
    AntwortDialog *offen()
    {
        for (AntwortDialog *dialog : h.window()->findChildren<AntwortDialog *>(QStringLiteral("support-hinweis")))
            if (dialog->isVisible())
                return dialog;
        return nullptr;
    }

    FakeSupport support;
    FakeScheduler takt;
    SupportLaufschrift laufschrift{&takt, &takt.clock};
    std::unique_ptr<ScreenHarness> harness =
        GetParam() ? std::make_unique<ScreenHarness>(ScreenHarness::kTv) : std::make_unique<ScreenHarness>();
    ScreenHarness &h = *harness;
    SupportHinweis hinweis;
    int chats = 0;
};

TEST_P(SupportHinweisTest, TheNewestSupportMessageOpensADialogOnThePageOnTop)
{
    // Id 6 is the highest but was written by the user, so the newest message from support is 5.
    // That is the id expected in the settings below, and its body is the one in the dialog.
    support.antwort.nachrichten = {FakeSupport::nachricht(3, true, QStringLiteral("alt")),
                                   FakeSupport::nachricht(5, true, kLang),
                                   FakeSupport::nachricht(6, false, QStringLiteral("meine"))};
    zeigen(Navigator::instance().top());
    AntwortDialog *dialog = offen();
    ASSERT_NE(dialog, nullptr);
    // Compares the whole list: exactly one fetch was made, and it asked from the stored id 0.
    EXPECT_EQ(support.sinces, QList<qint64>{0});
    EXPECT_EQ(AppSettings::instance().supportHinweisId, 5) << "stored before the dialog shows";
    EXPECT_EQ(dialog->titel()->text(), QStringLiteral("New message from support!"));
    const auto *text = dialog->findChild<ScrollText *>(QStringLiteral("support-hinweis-text"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), kLang) << "the whole body, brackets and all";
    EXPECT_EQ(h.focusLabel(), QStringLiteral("support-hinweis-chat"));
    h.savePicture(h.isTv() ? QStringLiteral("support_notice_tv") : QStringLiteral("support_notice"));

    // The chat button has the focus, so Return chooses it. The chat opens after an asynchronous
    // step, hence the wait, and by then the message must be marked seen once and the dialog gone.
    h.press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return chats == 1; }, 5000));
    EXPECT_EQ(support.gesehen, 1);
    EXPECT_EQ(offen(), nullptr);
}

// A message of millions of characters would be laid out whole on every size question: the notice shows its start.
TEST_P(SupportHinweisTest, AVeryLongMessageShowsOnlyItsStart)
{
    // Five characters repeated 800,000 times make 4,000,000.
    const QString lang = QStringLiteral("Wort ").repeated(800'000);
    support.antwort.nachrichten = {FakeSupport::nachricht(4, true, lang)};
    zeigen(Navigator::instance().top());
    AntwortDialog *dialog = offen();
    ASSERT_NE(dialog, nullptr);
    const QString text = dialog->findChild<ScrollText *>(QStringLiteral("support-hinweis-text"))->text();
    // The one character above the limit is the ellipsis, U+2026. With it chopped off, the rest
    // must be an unchanged beginning of the message.
    EXPECT_LE(text.size(), kGezeigteZeichen + 1);
    EXPECT_TRUE(text.endsWith(QChar(0x2026)));
    EXPECT_TRUE(lang.startsWith(text.chopped(1)));
}

// A message of one line keeps "Later" and "Support" whole, however short it is; a line too wide for the panel that
// cannot wrap ends in "…" at the edge.
TEST_P(SupportHinweisTest, AOneLineMessageLeavesTheButtonsWholeAndALongOneElides)
{
    h.useAppTheme();
    // The 1,500 equal digits offer no blank to wrap at, so the line has to be shortened to fit the
    // panel's width.
    const QString lang = QStringLiteral("https://hilfe.example/anleitung?schritt=") + QString(1'500, QLatin1Char('7'));
    const struct
    {
        const char *name;
        QString body;
    } faelle[] = {{"short", QStringLiteral("Hallo")}, {"too wide", lang}};
    // Counts up before use, so the cases get ids 11 and 12. The first case stores 11, and a second
    // message with the same id would not be announced again.
    qint64 id = 10;
    for (const auto &f : faelle) {
        support.antwort.nachrichten = {FakeSupport::nachricht(++id, true, f.body)};
        // Closing the previous dialog marked the messages seen, which sets the fake's unread count
        // to 0, so the count is raised again for this case.
        support.ungelesen().melden(1);
        zeigen(Navigator::instance().top());
        AntwortDialog *dialog = offen();
        ASSERT_NE(dialog, nullptr) << f.name;
        for (const char *name : {"support-hinweis-spaeter", "support-hinweis-chat"}) {
            const auto *knopf = dialog->findChild<QPushButton *>(QString::fromLatin1(name));
            ASSERT_NE(knopf, nullptr) << name;
            EXPECT_GE(knopf->height(), knopf->sizeHint().height()) << f.name << " " << name;
            EXPECT_GE(knopf->width(), knopf->sizeHint().width()) << f.name << " " << name;
            // The button's rectangle is mapped into the panel's coordinates first, since its own
            // position is relative to its direct parent. A button partly pushed out of the panel
            // fails here even if its size is right.
            EXPECT_TRUE(
                dialog->tafel()->rect().contains(QRect(knopf->mapTo(dialog->tafel(), QPoint(0, 0)), knopf->size())))
                << f.name << " " << name;
        }
        const auto *text = dialog->findChild<ScrollText *>(QStringLiteral("support-hinweis-text"));
        // The scrolled content may not be wider than its viewport, otherwise part of a line would
        // lie beyond the edge.
        EXPECT_LE(text->bereich()->widget()->width(), text->bereich()->viewport()->width()) << f.name << ": cut off";
        if (f.body == lang) {
            EXPECT_TRUE(text->text().endsWith(QChar(0x2026)));
            EXPECT_TRUE(lang.startsWith(text->text().chopped(1)));
            h.savePicture(h.isTv() ? QStringLiteral("support_notice_long_tv") : QStringLiteral("support_notice_long"));
        }
        // The next case may start only after this announcement has ended, because a call made
        // while one is running is dropped. The seen mark shows that the closing got through.
        const int gesehen = support.gesehen;
        dialog->closeNow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return support.gesehen > gesehen; }, 5000));
        h.waitForFrames();
    }
}

TEST_P(SupportHinweisTest, LaterStillMarksSeenAndOpensNoChat)
{
    support.antwort.nachrichten = {FakeSupport::nachricht(2, true, QStringLiteral("Hallo"))};
    zeigen(Navigator::instance().top());
    ASSERT_NE(offen(), nullptr);
    // The focus starts on the chat button, and one step to the left reaches "Later".
    h.press(Qt::Key_Left);
    EXPECT_EQ(h.focusLabel(), QStringLiteral("support-hinweis-spaeter"));
    h.press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return support.gesehen == 1; }, 5000));
    EXPECT_EQ(chats, 0);
    EXPECT_EQ(support.ungelesen().value(), 0);

    // The count goes back to 1 so that it cannot be the reason for the silence. The fake ignores
    // the id it is asked from and returns message 2 again, so the notice itself has to turn it
    // down. The last fetch asking from 2 shows that the service was asked.
    support.ungelesen().melden(1);
    zeigen(Navigator::instance().top());
    EXPECT_EQ(offen(), nullptr) << "the stored id is announced no more";
    EXPECT_EQ(support.sinces.last(), 2);
}

TEST_P(SupportHinweisTest, NothingIsAnnouncedWithoutSomethingNewFromSupport)
{
    // The number of fetches tells the cases apart. With a count of 0 nothing is fetched, although
    // the scripted answer holds a message that would be announced. The other two fetch once and
    // find nothing to show, either because the user wrote the message or because there is no list
    // at all.
    const struct
    {
        const char *name;
        int anzahl;
        ChatAbruf antwort;
        int abrufe;
    } faelle[] = {
        {"count 0", 0, {QList<ChatMessage>{FakeSupport::nachricht(4, true, QStringLiteral("neu"))}, {}}, 0},
        {"only own messages", 1, {QList<ChatMessage>{FakeSupport::nachricht(4, false, QStringLiteral("ich"))}, {}}, 1},
        {"failed fetch", 1, {std::nullopt, QStringLiteral("HTTP 500")}, 1},
    };
    for (const auto &f : faelle) {
        // The fetches are counted per case, so the record of the case before has to go.
        support.sinces.clear();
        support.ungelesen().melden(f.anzahl);
        support.antwort = f.antwort;
        zeigen(Navigator::instance().top());
        EXPECT_EQ(offen(), nullptr) << f.name;
        EXPECT_EQ(support.sinces.size(), f.abrufe) << f.name;
        // The stored id must stay 0 in the failed case as well: moving it without a dialog would
        // lose a message that arrives with the next fetch.
        EXPECT_EQ(AppSettings::instance().supportHinweisId, 0) << f.name;
    }
}

TEST_P(SupportHinweisTest, ACoveredPageWaitsUntilItIsOnTopAgain)
{
    support.antwort.nachrichten = {FakeSupport::nachricht(7, true, QStringLiteral("Hallo"))};
    // Kept before the push, because afterwards top() is the covering page and this one could no
    // longer be reached that way.
    QPointer<QWidget> start = Navigator::instance().top();
    Navigator::instance().push([](QWidget *parent) { return seite(parent, QStringLiteral("einstellungen")); });
    h.waitForFrames();
    zeigen(start);
    EXPECT_EQ(offen(), nullptr);
    // A covered page does not even fetch, so message 7 stays unannounced and can still be shown
    // after the pop.
    EXPECT_TRUE(support.sinces.isEmpty());

    Navigator::instance().pop();
    h.waitForFrames();
    zeigen(start);
    EXPECT_NE(offen(), nullptr);
}

TEST_P(SupportHinweisTest, APageClosedDuringTheFetchShowsNothingAndOneAnnouncementRunsAtATime)
{
    support.antwort.nachrichten = {FakeSupport::nachricht(7, true, QStringLiteral("Hallo"))};
    // Holds the fake's fetch at its co_await until finish() is called, which leaves time to close
    // the page in between.
    QPromise<void> halt;
    halt.start();
    support.halten = halt.future();
    Navigator::instance().push([](QWidget *parent) { return seite(parent, QStringLiteral("detail")); });
    h.waitForFrames();
    zeigen(Navigator::instance().top());
    zeigen(Navigator::instance().top());
    // The fake records the id before it waits on the promise, so a second fetch would already show
    // here although none has finished.
    EXPECT_EQ(support.sinces.size(), 1) << "the second call is dropped";
    Navigator::instance().pop();
    h.waitForFrames();
    halt.finish();
    // fertig is counted after the hold, so 1 means that the fetch has resumed. The frames after it
    // let the announcement run on to the point where it would open a dialog.
    ASSERT_TRUE(QTest::qWaitFor([&] { return support.fertig == 1; }, 5000));
    h.waitForFrames();
    EXPECT_EQ(offen(), nullptr);
    // The id is stored only for a message that gets its dialog, so this one can still be announced
    // on another page.
    EXPECT_EQ(AppSettings::instance().supportHinweisId, 0);
}

TEST_P(SupportHinweisTest, ARunningVideoTakesTheMessageOnceAsRunningText)
{
    auto *video = new QWidget(Navigator::instance().top());
    video->setGeometry(0, 0, 400, 225);
    LaufschriftBand *band = laufschrift.band(video);
    band->setGeometry(0, 0, video->width(), 0); // as the players lay it out
    video->show();
    band->setAktiv(true);
    // One character over the limit of 160: 159 letters and the ellipsis remain, and the "b" at the
    // end must not appear.
    const QString lang161 = QString(160, QLatin1Char('a')) + QStringLiteral("b");
    support.antwort.nachrichten = {FakeSupport::nachricht(9, true, QStringLiteral("  Bitte   neu\n\tstarten ")),
                                   FakeSupport::nachricht(11, true, lang161)};
    zeigen(video);
    EXPECT_EQ(band->text(),
              QStringLiteral("New message from support!   ") + QString(159, QLatin1Char('a')) + QStringLiteral("…"));
    EXPECT_EQ(offen(), nullptr);
    // An unchanged setting means that the stored id cannot be what silences the second call below.
    EXPECT_EQ(AppSettings::instance().supportHinweisId, 0) << "the setting is left alone";
    EXPECT_EQ(support.gesehen, 0);

    // Lets the running text end. With the first text still on the band, a second announcement of
    // the same message could not be told from it.
    takt.advanceMs(LaufschriftBand::kLaengsteMs);
    ASSERT_FALSE(band->text());
    zeigen(video);
    EXPECT_FALSE(band->text()) << "once per process";
    EXPECT_EQ(offen(), nullptr) << "and no dialog follows";
}

// The limit is 160 characters, ellipsis included, and it is applied after blank runs are
// collapsed: 160 stay as they are, 161 become 159 and "…".
TEST(SupportHinweisText, BlankRunsCollapseAndLongBodiesAreCut)
{
    EXPECT_EQ(SupportHinweis::gekuerzt(QStringLiteral("  Bitte   neu\n\tstarten ")),
              QStringLiteral("Bitte neu starten"));
    const QString genau160 = QString(160, QLatin1Char('x'));
    EXPECT_EQ(SupportHinweis::gekuerzt(genau160), genau160);
    EXPECT_EQ(SupportHinweis::gekuerzt(genau160 + QStringLiteral("y")),
              QString(159, QLatin1Char('x')) + QStringLiteral("…"));
    // Collapsed, this is 158 letters and " y zz", 163 characters. The first 159 end in a blank,
    // which is dropped before the ellipsis, so the result has 159 characters instead of 160.
    EXPECT_EQ(SupportHinweis::gekuerzt(QString(158, QLatin1Char('x')) + QStringLiteral("  y  zz")),
              QString(158, QLatin1Char('x')) + QStringLiteral("…"))
        << "blanks before the cut go";
}

// A message at the list's body cap whose memory ends after its first page: the band's text is made from its start
// alone, never from a normalised copy of the whole. Run in a process of its own, where reading on is a crash.
TEST(SupportHinweisTextDeathTest, TheBandReadsOnlyTheStartOfAMessageAtTheCap)
{
    // In this style the child starts the test binary afresh instead of going on from a bare fork,
    // which is unreliable once the process has threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Both beginnings have 4,000 characters. In the second, ten source characters give one word
    // and one blank, so the 32 words of the result come from the first 320. Those words with their
    // blanks make 160 characters, and chopping the last blank leaves 159 for the ellipsis to
    // follow.
    const struct
    {
        const char *name;
        QString anfang;
        QString erwartet;
    } faelle[] = {
        {"no blank", QString(4'000, QLatin1Char('x')), QString(159, QLatin1Char('x')) + QStringLiteral("…")},
        {"words and blank runs", QStringLiteral("  Wort \n\t ").repeated(400),
         QStringLiteral("Wort ").repeated(32).chopped(1) + QStringLiteral("…")},
    };
    // The child reserves room for a message at the cap without access rights, then opens just the
    // pages that hold the beginning. With pages of 4,096 bytes, 4,000 characters take 8,000 bytes
    // and round up to 8,192, and the 96 characters left over are filled with blanks. fromRawData
    // wraps this memory without copying, since a copy would itself read the closed pages. Exit
    // code 0 means the right text, 1 a wrong one and 2 a failed mapping. A read beyond the open
    // pages ends the child by a signal, which fails the test too.
    for (const auto &f : faelle)
        EXPECT_EXIT(
            {
                const qsizetype seite = sysconf(_SC_PAGESIZE);
                const qsizetype lesbar = (f.anfang.size() * qsizetype(sizeof(QChar)) + seite - 1) / seite * seite;
                const qsizetype laenge = SupportService::kListeHoechstens;
                void *speicher = mmap(nullptr, laenge * sizeof(QChar), PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
                if (speicher == MAP_FAILED || mprotect(speicher, lesbar, PROT_READ | PROT_WRITE) != 0)
                    std::_Exit(2);
                auto *zeichen = static_cast<QChar *>(speicher);
                std::fill(zeichen, zeichen + lesbar / qsizetype(sizeof(QChar)), QLatin1Char(' '));
                std::copy(f.anfang.cbegin(), f.anfang.cend(), zeichen);
                const QString nachricht = QString::fromRawData(zeichen, laenge);
                std::_Exit(SupportHinweis::gekuerzt(nachricht) == f.erwartet ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "")
            << f.name;
}

INSTANTIATE_TEST_SUITE_P(Modi, SupportHinweisTest, ::testing::Values(false, true), tvOrPointer);

} // namespace
