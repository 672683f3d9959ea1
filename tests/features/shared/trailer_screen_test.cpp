/*
 * Follows a trailer from the request to its end: the one-time question about YouTube, the stored
 * answer, the page with the embedded player, and the watch page in the browser as the way out.
 * oeffnen() starts TrailerScreen::open() as a detached coroutine, and fertig tells when it has
 * ended. Views come from a factory that notes the video ids, and opened addresses land in a
 * recorder instead of a browser. Navigator, Messenger and AppSettings are shared by the whole
 * process, so SetUp() attaches or resets them and TearDown() detaches the first two. The last
 * tests check the player page's helper functions without a window.
 */
#include "core/config/app_settings.h"
#include "core/config/build_values.h"
#include "core/utils/detached_task.h"
#include "features/shared/trailer_screen.h"
#include "features/shared/trailer_view.h"
#include "l10n/app_localizations.h"
#include "root/messenger.h"
#include "root/navigator.h"
#include "support/screen_harness.h"
#include "support/url_fang.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDesktopServices>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>

using namespace tolvek;
using namespace tolvek::test;

namespace {

class TrailerScreenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setLocalizationScope(h.window(), QStringLiteral("en"));
        stapel = new QStackedWidget(h.window());
        // The navigator must know the stack before a test opens a trailer, because pages are
        // pushed onto it and depth() counts them. With the detail page alone the depth is 1.
        Navigator::instance().attach(stapel);
        Messenger::instance().attach(h.window(), &h.scheduler());
        detail = new QWidget;
        stapel->addWidget(detail);
        h.show(stapel);
        // Registered handlers take the place of the system's browser for both schemes, so
        // QDesktopServices::openUrl() ends in the recorder.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "oeffne");
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &browser, "oeffne");
        // Loaded from the harness's fresh root, so that its saves go there.
        QCoro::waitFor(AppSettings::instance().load());
        // No value means that the question has not been answered yet; true and false are
        // remembered answers.
        AppSettings::instance().trailerYoutubeOk = std::nullopt;
        // The factory notes each id and hands out a plain view, through which a test can send
        // player signals itself. It captures the fixture, so TearDown() has to remove it.
        TrailerView::setFabrik([this](const QString &videoId, QWidget *parent) {
            gebaut.append(videoId);
            return views.emplace_back(new TrailerView(parent)).data();
        });
    }

    void TearDown() override
    {
        // Pending questions and pages end while the fixture still takes their answers.
        if (QDialog *dialog = frage())
            dialog->reject();
        // Closing the page lets a waiting open() finish. The event rounds after it let the
        // coroutine write fertig while the fixture still exists.
        Navigator::instance().popToFirst();
        laufen();
        TrailerView::setFabrik({});
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        Messenger::instance().attach(nullptr);
        Navigator::instance().attach(nullptr);
    }

    void oeffnen(const QString &videoId, QWidget *kontext = nullptr)
    {
        // Cleared before the start, since open() may already be finished when this function
        // returns, for example when the trailer is refused.
        fertig = false;
        startDetached(merke(TrailerScreen::open(kontext ? kontext : detail.data(), QStringLiteral("Dune"), videoId)));
        laufen();
    }

    void laufen()
    {
        // One round can cause work for the next, such as a closed dialog that resumes a coroutine
        // which then changes the page. Deferred deletes are sent explicitly because
        // processEvents() does not handle them.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            h.waitForFrames();
        }
    }

    /// The answer is stored before anything follows it, and the settings file is written off this thread.
    void bis(const std::function<bool()> &bedingung)
    {
        // A timeout is recorded as a failure but does not stop the test, so the checks after it
        // still run.
        EXPECT_TRUE(QTest::qWaitFor(bedingung, 5000));
        laufen();
    }

    QDialog *frage()
    {
        // A dialog that was answered can exist until its deferred delete, so only a visible one
        // counts as an open question.
        for (QDialog *dialog : h.window()->findChildren<QDialog *>(QStringLiteral("trailer-frage")))
            if (dialog->isVisible())
                return dialog;
        return nullptr;
    }

    // Null when the page on top is another one, such as the detail page.
    TrailerScreen *seite() { return qobject_cast<TrailerScreen *>(Navigator::instance().top()); }

    static std::optional<bool> gespeichert()
    {
        // A new object reads the settings file again. Asking the shared instance would show only
        // the value in memory, not whether it was saved.
        AppSettings frisch;
        QCoro::waitFor(frisch.load());
        return frisch.trailerYoutubeOk;
    }

    QUrl watch(const QString &videoId) const { return QUrl(QStringLiteral(TOLVEK_TRAILER_WATCH_URL "?v=") + videoId); }

    ScreenHarness h;
    QStackedWidget *stapel = nullptr;
    QPointer<QWidget> detail;
    UrlFang browser;
    QStringList gebaut;
    // The pointers turn null when a page deletes its view, so the list does not keep dangling
    // addresses.
    QList<QPointer<TrailerView>> views;
    bool fertig = false;

private:
    QCoro::Task<> merke(QCoro::Task<> aufgabe)
    {
        // The task is taken by value, so it lives in this coroutine until it is done. fertig is
        // set only after open() has ended completely.
        co_await std::move(aufgabe);
        fertig = true;
    }
};

TEST_F(TrailerScreenTest, EveryWayOfLeavingTheQuestionButYesIsARememberedNo)
{
    // The click at (3, 3) goes to the dialog widget itself, close to its corner, and must count as
    // leaving the question.
    const QList<std::pair<const char *, std::function<void(QDialog *)>>> wege = {
        {"cancel", [](QDialog *d) { d->findChild<QPushButton *>("trailer-frage-abbrechen")->click(); }},
        {"outside click", [](QDialog *d) { QTest::mouseClick(d, Qt::LeftButton, {}, QPoint(3, 3)); }},
        {"back key", [](QDialog *d) { QTest::keyClick(d, Qt::Key_Back); }},
        {"escape", [](QDialog *d) { QTest::keyClick(d, Qt::Key_Escape); }},
    };
    for (const auto &[was, weg] : wege) {
        SCOPED_TRACE(was);
        // The round before has stored a no. Without this reset the question would not appear
        // again.
        AppSettings::instance().trailerYoutubeOk = std::nullopt;
        oeffnen(QStringLiteral("dQw4w9WgXcQ"));
        QDialog *dialog = frage();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->findChild<QLabel *>("trailer-frage-titel")->text(),
                  QStringLiteral("Load trailer from YouTube?"));
        EXPECT_EQ(dialog->findChild<QPushButton *>("trailer-frage-ja")->text(), QStringLiteral("Load trailer"));
        weg(dialog);
        bis([this] { return fertig; });
        EXPECT_EQ(frage(), nullptr);
        EXPECT_EQ(gespeichert(), false);

        // The next trailer is refused without asking.
        oeffnen(QStringLiteral("dQw4w9WgXcQ"));
        EXPECT_EQ(frage(), nullptr);
        // Nothing has to be waited for here: the remembered no ends open() within the event rounds
        // of oeffnen(), and the detail page stays the only one.
        EXPECT_TRUE(fertig);
        EXPECT_EQ(Navigator::instance().depth(), 1);
    }
    EXPECT_TRUE(gebaut.isEmpty());
}

TEST_F(TrailerScreenTest, AYesOpensThePageAndLaterTrailersOpenAtOnce)
{
    oeffnen(QStringLiteral("abc_-123"));
    ASSERT_NE(frage(), nullptr);
    frage()->findChild<QPushButton *>("trailer-frage-ja")->click();
    // Waits for the page and not for fertig, which stays false until the page is closed.
    bis([this] { return seite() != nullptr; });
    EXPECT_EQ(gespeichert(), true);
    ASSERT_NE(seite(), nullptr);
    EXPECT_FALSE(fertig) << "open() lasts as long as the page";
    EXPECT_EQ(gebaut, QStringList{QStringLiteral("abc_-123")});
    EXPECT_TRUE(seite()->findChild<QWidget *>("trailer-rahmen")->isVisible());
    EXPECT_FALSE(seite()->findChild<QWidget *>("trailer-nicht-einbettbar")->isVisible());

    // The offscreen platform gives the window back no activation once the question is gone.
    h.window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(h.window()));
    EXPECT_EQ(h.focusLabel(), QStringLiteral("trailer-player"));
    // Back removes the page, and only that lets open() return and set fertig.
    h.press(Qt::Key_Back);
    laufen();
    EXPECT_EQ(seite(), nullptr);
    EXPECT_TRUE(fertig);

    oeffnen(QStringLiteral("xyz"));
    EXPECT_EQ(frage(), nullptr);
    ASSERT_NE(seite(), nullptr);
    EXPECT_EQ(gebaut.last(), QStringLiteral("xyz"));
    EXPECT_TRUE(browser.geoeffnet.isEmpty());
}

TEST_F(TrailerScreenTest, ACallerGoneBeforeTheAnswerStoresItButOpensNoPage)
{
    auto *kurzlebig = new QWidget(detail);
    oeffnen(QStringLiteral("abc"), kurzlebig);
    ASSERT_NE(frage(), nullptr);
    // The caller goes away while open() is still waiting for the answer, so after the wait it must
    // not use the caller without checking that it exists.
    delete kurzlebig;
    laufen();
    ASSERT_NE(frage(), nullptr) << "the question belongs to the window";
    frage()->findChild<QPushButton *>("trailer-frage-ja")->click();
    bis([this] { return fertig; });
    // The answer is kept although the page is not opened, so the user does not have to give it
    // twice.
    EXPECT_EQ(gespeichert(), true);
    EXPECT_EQ(Navigator::instance().depth(), 1);
    EXPECT_TRUE(gebaut.isEmpty());
}

TEST_F(TrailerScreenTest, TheFirstPlayerErrorSwitchesToTheWatchPageOfferWhoseButtonsOpenItOutside)
{
    // Set in memory only, which is enough to skip the question.
    AppSettings::instance().trailerYoutubeOk = true;
    oeffnen(QStringLiteral("abc"));
    ASSERT_NE(seite(), nullptr);
    ASSERT_EQ(views.size(), 1);
    // Ready and state signals leave the player in place; the error after them is what makes the
    // page switch.
    Q_EMIT views[0]->bereit();
    Q_EMIT views[0]->zustand(1);
    EXPECT_FALSE(seite()->nichtEinbettbar());
    Q_EMIT views[0]->fehler(150);
    laufen();
    EXPECT_TRUE(seite()->nichtEinbettbar());
    EXPECT_FALSE(seite()->findChild<QWidget *>("trailer-rahmen")->isVisible());
    EXPECT_TRUE(seite()->findChild<QWidget *>("trailer-nicht-einbettbar")->isVisible());
    const L l = L::of(seite());
    EXPECT_EQ(seite()->findChild<QLabel *>("trailer-hinweis-text")->text(), l.shTrailerNotEmbeddable());
    auto *ansehen = seite()->findChild<QPushButton *>("trailer-ansehen");
    EXPECT_EQ(ansehen->text(), l.vsWatchTrailer());
    // The focus has to move to the offer, because the frame that held the player is hidden now.
    EXPECT_EQ(h.focusLabel(), QStringLiteral("trailer-ansehen"));

    auto *leiste = seite()->findChild<QToolButton *>("trailer-extern");
    EXPECT_EQ(leiste->toolTip(), l.shOpenInYoutube());
    leiste->click();
    laufen();
    ansehen->click();
    laufen();
    // The button in the bar and the large button lead to the same address, one entry for each
    // click.
    EXPECT_EQ(browser.geoeffnet, (QList<QUrl>{watch("abc"), watch("abc")}));
    EXPECT_TRUE(Messenger::instance().sichtbarerText().isEmpty());
}

TEST_F(TrailerScreenTest, WithoutAnEmbeddedPlayerThePageOffersTheWatchPageAtOnce)
{
    // With an empty factory no view can be made, so the page starts in the state it otherwise
    // reaches after an error.
    TrailerView::setFabrik({});
    AppSettings::instance().trailerYoutubeOk = true;
    oeffnen(QStringLiteral("abc"));
    ASSERT_NE(seite(), nullptr);
    EXPECT_TRUE(seite()->nichtEinbettbar());
    seite()->findChild<QPushButton *>("trailer-ansehen")->click();
    laufen();
    EXPECT_EQ(browser.geoeffnet, QList<QUrl>{watch("abc")});
}

TEST_F(TrailerScreenTest, AnIdThatIsNoVideoIdIsNeitherAskedForNorLoadedNorOpened)
{
    // The quote and the angle brackets are not allowed in an id, so open() must end before the
    // question and leave the setting without a value.
    const QString boese = QStringLiteral("a\"><script>x</script>");
    oeffnen(boese);
    EXPECT_EQ(frage(), nullptr);
    EXPECT_TRUE(fertig);
    EXPECT_EQ(AppSettings::instance().trailerYoutubeOk, std::nullopt);
    EXPECT_TRUE(TrailerScreen::urlFor(boese).isEmpty());

    // Built directly, the page offers only the way out, and that fails visibly.
    auto *direkt = new TrailerScreen(boese, QStringLiteral("Dune"), stapel);
    stapel->addWidget(direkt);
    stapel->setCurrentWidget(direkt);
    laufen();
    EXPECT_TRUE(direkt->nichtEinbettbar());
    direkt->findChild<QToolButton *>("trailer-extern")->click();
    laufen();
    EXPECT_TRUE(browser.geoeffnet.isEmpty());
    EXPECT_TRUE(gebaut.isEmpty());
    EXPECT_EQ(Messenger::instance().sichtbarerText(), QStringLiteral("The trailer could not be opened."));
}

TEST(TrailerPlayerPage, AcceptsOnlyPlainVideoIds)
{
    // The length limits are 1 and 32: the last good id has 32 characters, and the long one in the
    // list of bad ids has 33. The bad id with a line break at its end matters because a pattern
    // that ends in $ can accept one there.
    for (const char *gut : {"a", "dQw4w9WgXcQ", "A-_z09", "0123456789abcdef0123456789abcdef"})
        EXPECT_TRUE(istTrailerVideoId(QString::fromLatin1(gut))) << gut;
    for (const char *schlecht :
         {"", "0123456789abcdef0123456789abcdef0", "a b", "a\"b", "<b>", "a/b", "a?v=1", "ä", "abc\n"})
        EXPECT_FALSE(istTrailerVideoId(QString::fromUtf8(schlecht))) << schlecht;
}

TEST(TrailerPlayerPage, FillsTheTemplateWithEncodedValues)
{
    const QString html = trailerSeitenHtml(QStringLiteral("abc_-1"), QStringLiteral("https://server.example/embed/"));
    // The element's id and the name in the script must be the same text, or the script would not
    // find its place in the page.
    EXPECT_TRUE(html.contains(QStringLiteral("<div id=\"Youtubeabc_-1\"></div>")));
    EXPECT_TRUE(html.contains(QStringLiteral("var name = \"Youtubeabc_-1\";")));
    EXPECT_TRUE(html.contains(QStringLiteral("host: \"https://server.example/embed/\"")));
    EXPECT_TRUE(html.contains(QStringLiteral("data-platform=\"linux\"")));
    EXPECT_TRUE(html.contains(QStringLiteral("pointer-events: initial;")));
    // This compares text, not parsed JSON, so the order of the keys and the spacing count as well.
    EXPECT_TRUE(html.contains(QStringLiteral(
        R"(playerVars: {"autoplay":1,"mute":0,"cc_lang_pref":"en","cc_load_policy":1,"color":"white","controls":1,)"
        R"("disablekb":1,"enablejsapi":1,"fs":0,"hl":"en","iv_load_policy":1,"loop":0,"modestbranding":"1",)"
        R"("origin":"https://server.example/embed/","widget_referrer":"https://server.example/embed/",)"
        R"("playsinline":1,"rel":0})")));
    EXPECT_FALSE(html.contains(QStringLiteral("{{")));

    // A value that could end the script element stays inside its string.
    const QString fremd = trailerSeitenHtml(QStringLiteral("x"), QStringLiteral("https://a.example/</script>\"ü"));
    EXPECT_TRUE(fremd.contains(QStringLiteral(R"(host: "https://a.example/<\/script>\"\u00fc")")));
    EXPECT_EQ(trailerLadeSkript(QStringLiteral("abc")), QStringLiteral("tolvekLoad(\"abc\");"));
}

TEST(TrailerPlayerPage, TheBridgeTakesOnlyTheKnownEventsInTheirShape)
{
    using Art = TrailerEreignis::Art;
    // The order of the keys does not matter. An event without a value, as "ready" is, reports 0.
    const QList<std::tuple<const char *, Art, int>> gut = {
        {R"({"event":"ready"})", Art::bereit, 0},
        {R"({"event":"state","value":1})", Art::zustand, 1},
        {R"({"value":-1,"event":"state"})", Art::zustand, -1},
        {R"({"event":"error","value":150})", Art::fehler, 150},
    };
    for (const auto &[text, art, wert] : gut) {
        const std::optional<TrailerEreignis> e = leseTrailerEreignis(QString::fromLatin1(text));
        ASSERT_TRUE(e.has_value()) << text;
        EXPECT_EQ(e->art, art) << text;
        EXPECT_EQ(e->wert, wert) << text;
    }
    // Each text breaks one rule: no JSON object, a value where none belongs, a missing value, one
    // that is a string or a fraction, an extra key, an unknown event or one that is not a string.
    // The last number is larger than a 32-bit int can hold (2147483647) and must be refused, not
    // cut.
    for (const char *schlecht :
         {"", "ready", "[]", "{\"event\":\"ready\"", R"({"event":"ready","value":1})", R"({"event":"error"})",
          R"({"event":"error","value":"150"})", R"({"event":"error","value":1.5})",
          R"({"event":"state","value":1,"x":2})", R"({"event":"videoData","value":1})", R"({"event":7})",
          R"({"event":"error","value":99999999999})"})
        EXPECT_FALSE(leseTrailerEreignis(QString::fromLatin1(schlecht)).has_value()) << schlecht;
}

} // namespace
