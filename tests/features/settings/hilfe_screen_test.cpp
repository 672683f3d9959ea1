/*
 * Runs the help list and the topic page in a harness window against an HTTP server on loopback,
 * and checks picture addresses and failure kinds with plain tables. A test sets the bytes the
 * server answers with, pushes a page, waits until that page shows a result, and then reads labels,
 * focus and the recorded requests. The client's cache and the language choice are shared by the
 * whole process, so the fixture resets both before and after each test. Time for the cache comes
 * from a fake clock that the tests move by hand.
 */
#include "core/config/locale_controller.h"
#include "core/support/hilfe_client.h"
#include "features/settings/hilfe_ansichten.h"
#include "features/settings/hilfe_bild.h"
#include "features/settings/hilfe_screen.h"
#include "features/settings/hilfe_thema_screen.h"
#include "features/shared/material_symbol.h"
#include "l10n/app_localizations.h"
#include "root/navigator.h"
#include "support/app_root.h"
#include "support/fake_clock.h"
#include "support/http_test_server.h"
#include "support/screen_harness.h"

#include <QBuffer>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace tolvek;
using namespace tolvek::test;
using namespace Qt::StringLiterals;

namespace {

// An upper limit, not a delay: qWaitFor returns as soon as its condition holds, so the full time
// passes only when a test is about to fail.
constexpr int kWarteMs = 15'000;

// The size matters more than the content, since the tests work out the expected display rectangles
// from its proportions.
QByteArray png(QSize groesse, QColor farbe)
{
    QImage bild(groesse, QImage::Format_ARGB32);
    bild.fill(farbe);
    // The painter is a temporary and ends with this statement, so nothing is still painting on the
    // image when it is saved. For 1200 x 300 the white corner is 600 x 150.
    QPainter(&bild).fillRect(QRect(QPoint(), groesse / 2), Qt::white);
    QByteArray bytes;
    QBuffer puffer(&bytes);
    puffer.open(QIODevice::WriteOnly);
    bild.save(&puffer, "PNG");
    return bytes;
}

// The second topic is the odd one: its id is a number instead of a string, and both its line and
// its symbol are empty, which exercises the fallbacks of a card.
const QByteArray kListe =
    R"({"ok":true,"themen":[{"id":"start","titel":"First steps","unter":"Enter your access and choose a profile","symbol":"★"},)"
    R"({"id":7,"titel":"Remote control","unter":"","symbol":""},)"
    R"({"id":"portal","titel":"Portal and playlists","unter":"Xtream, Stalker and M3U","symbol":"☂"}]})";

// Every kind of paragraph once, with the texts a careless or hostile server might send.
const QByteArray kThema = R"({"ok":true,"abschnitte":[
  {"titel":"Before you start","absaetze":[
    {"art":"merk","text":"Keep the access data of your provider at hand."},
    {"art":"liste","punkte":["Server address","User name",3]}]},
  {"titel":"The keys","absaetze":[
    {"art":"paare","paare":[{"was":"OK","text":"opens the channel"},{"text":"without a label"},{"was":"<b>x</b>","text":"<i>y</i>"}]},
    {"art":"text","text":"<img src=x> stays a text."},
    {"art":"bild","url":"/hilfe/bilder/menue.png","url_handy":"/hilfe/handy/menue.png","unter":"The menu on a television"},
    {"art":"bild","url":"/hilfe/handy/klein.png"},
    {"art":"bild","url":"/hilfe/bilder/fehlt.png"},
    {"art":"neu","text":"A kind this version does not know."},
    {"art":"neu"}]},
  {"titel":"Still stuck?","absaetze":[]}]})";

// The help screens on the program's interface root, against a help server on loopback whose answers each test sets,
// with the cache on a clock of the test.
class HilfeTest : public ::testing::Test
{
public:
    // Both constructors share einrichten() because they differ only in how the harness h is built,
    // and that has to happen in the initializer list.
    HilfeTest() { einrichten(); }
    explicit HilfeTest(ScreenHarness::Tv tv) : h(tv) { einrichten(); }
    // The body runs before the members are destroyed, so the shared state is reset while client,
    // server and clock still exist.
    ~HilfeTest() override
    {
        HilfeClient::cacheLeeren();
        LocaleController::instance().setChoice({});
    }

    // The order counts: cache and language are settled before any page can load, and the server is
    // started before the client takes its base URL.
    void einrichten()
    {
        HilfeClient::cacheLeeren();
        LocaleController::instance().setChoice(u"en"_s);
        EXPECT_TRUE(server.start());
        // The handler reads listenAntwort and themaAntwort when a request arrives, so a test can
        // swap an answer between two requests without registering anything again. The status is
        // 200 in each case; a refusal is expressed in the body.
        server.on("/hilfe/api.php", [this](const HttpTestServer::Request &anfrage) {
            // A topic request carries its id as "t=", a list request has just "lang=en", which
            // does not contain that text.
            const bool liste = !anfrage.url().query().contains(u"t="_s);
            return HttpTestServer::Reply{200, liste ? listenAntwort : themaAntwort, {}, 0, false};
        });
        // 1200 x 300 is four to one, the ratio behind the width / 4 expected later. No handler is
        // registered for /hilfe/bilder/fehlt.png, the picture that is meant to fail.
        server.on("/hilfe/bilder/menue.png", HttpTestServer::Reply{200, png({1200, 300}, Qt::darkCyan)});
        // 480 x 720 is two to three, so a display width of 320 gives a height of 480, and 270
        // gives 405.
        server.on("/hilfe/handy/klein.png", HttpTestServer::Reply{200, png({480, 720}, Qt::darkMagenta)});
        // Pages receive a raw pointer to this client. A test that emplaces another one must pop
        // its help page first, because emplace destroys the old client.
        client.emplace(HilfeClient::Optionen{server.baseUrl(), std::nullopt, &uhr});
        // An empty widget serves as the bottom page, so a help page can be popped without leaving
        // the navigator bare.
        showAppRoot(h, [](QWidget *parent) { return new QWidget(parent); });
    }

    // Adds a new page on top and returns once its result is visible. Callers pop the old page
    // before opening the list again, so that a fresh page has to ask the client.
    void listeOeffnen()
    {
        Navigator::instance().push([this](QWidget *parent) { return new HilfeScreen(parent, &*client); });
        warteAufErgebnis();
    }
    // Opens the topic directly by its id, so no list request appears in the server's record.
    void themaOeffnen()
    {
        Navigator::instance().push(
            [this](QWidget *parent) { return new HilfeThemaScreen(u"start"_s, u"First steps"_s, parent, &*client); });
        warteAufErgebnis();
    }
    // Waits until the top page shows what its load ended in (and its pictures have come or failed), then for the
    // frames.
    void warteAufErgebnis()
    {
        // One of these four names becomes visible however a load ends: with a failure, with
        // nothing to show, with the topic list, or with the first block of a guide.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                for (const char *name : {"hilfe-fehler", "hilfe-leer", "hilfe-intro", "hilfe-block-0"})
                    if (sicht<QWidget>(QString::fromLatin1(name)))
                        return true;
                return false;
            },
            kWarteMs));
        // Picture widgets are looked up after the first wait, when the page has been filled. A
        // page without pictures passes at once, and a failed picture counts as finished just like
        // a loaded one.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                for (HilfeBild *b : Navigator::instance().top()->findChildren<HilfeBild *>())
                    if (b->stand() == PlakatBild::Stand::laedt)
                        return false;
                return true;
            },
            kWarteMs));
        h.waitForFrames();
    }
    // Polls, since focus may arrive some time after the key press that causes it; on a timeout the
    // message shows the wanted and the actual label.
    void warteAufFokus(const QString &name)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return h.focusLabel() == name; }, kWarteMs))
            << name.toStdString() << " / " << h.focusLabel().toStdString();
    }
    // Looks at the top page alone, so widgets of the same name on pages below do not count. A
    // widget inside a hidden parent is not visible either and is passed over; nullptr means none
    // was found.
    template <typename T> T *sicht(const QString &name)
    {
        for (T *w : Navigator::instance().top()->findChildren<T *>(name))
            if (w->isVisible())
                return w;
        return nullptr;
    }
    // A missing label yields a marker text instead of a null access, so a failed comparison tells
    // "not there" apart from "empty".
    QString text(const QString &name) { return sicht<QLabel>(name) ? sicht<QLabel>(name)->text() : u"<none>"_s; }
    // The texts come in the order of the widget tree, which lets a test compare them with the
    // order in the server's answer. Hidden labels are left out.
    QStringList texte(const QString &name)
    {
        QStringList alle;
        for (QLabel *l : Navigator::instance().top()->findChildren<QLabel *>(name))
            if (l->isVisible())
                alle << l->text();
        return alle;
    }
    // Gives path and query of the requests recorded so far. The fixture does not reset the record,
    // so counts add up over a whole test.
    QStringList anfragen() const
    {
        QStringList alle;
        for (const HttpTestServer::Request &r : server.requests())
            alle << QString::fromUtf8(r.target);
        return alle;
    }
    // List and topic requests share this path and are counted together; picture requests are not.
    int apiAnfragen() const { return int(anfragen().filter(u"/hilfe/api.php"_s).size()); }
    // The focus labels a walk of `schritte` presses of `taste` visits, the start included.
    QStringList gang(int taste, int schritte)
    {
        // The result has schritte + 1 entries: three presses give four labels.
        QStringList besucht{h.focusLabel()};
        for (int i = 0; i < schritte; ++i) {
            h.press(taste);
            besucht << h.focusLabel();
        }
        return besucht;
    }

    // Members are destroyed in reverse order: the client goes before the clock it points to and
    // before its server, and the harness goes last.
    ScreenHarness h;
    HttpTestServer server;
    FakeClock uhr;
    std::optional<HilfeClient> client;
    QByteArray listenAntwort = kListe;
    QByteArray themaAntwort = kThema;
};

class HilfeScreenTest : public HilfeTest
{};

// Repeats the whole set-up with the harness in television mode, where the remote's walk and the
// tighter picture size are checked.
class HilfeTvTest : public HilfeTest
{
public:
    HilfeTvTest() : HilfeTest(ScreenHarness::kTv) {}
};

// The phone picture wins only with tv false, hochkant true and a phone path present. The fourth
// row has no phone path and falls back to the wide one, and its missing leading slash is filled
// in. The fifth keeps its own host because the address is complete. The last has no wide picture
// and, lying flat, yields an empty address.
TEST(HilfeBildTest, ThePhonePictureIsChosenOnlyUprightOutsideTvAndPathsGoToTheOrigin)
{
    const QString origin = u"https://hersteller.example"_s;
    const struct
    {
        bool tv;
        bool hochkant;
        const char *url;
        const char *handy;
        const char *adresse;
    } faelle[] = {
        {false, true, "/b/quer.png", "/b/handy/hoch.png", "https://hersteller.example/b/handy/hoch.png"},
        {false, false, "/b/quer.png", "/b/handy/hoch.png", "https://hersteller.example/b/quer.png"},
        {true, true, "/b/quer.png", "/b/handy/hoch.png", "https://hersteller.example/b/quer.png"},
        {false, true, "b/quer.png", "", "https://hersteller.example/b/quer.png"},
        {false, false, "http://cdn.example/x.png", "", "http://cdn.example/x.png"},
        {false, false, "", "/b/handy/hoch.png", ""},
    };
    for (const auto &f : faelle) {
        HilfeClient::Absatz absatz;
        absatz.url = QString::fromLatin1(f.url);
        absatz.urlHandy = QString::fromLatin1(f.handy);
        EXPECT_EQ(hilfeBildAdresse(absatz, f.tv, f.hochkant, origin), QString::fromLatin1(f.adresse))
            << f.url << " tv " << f.tv << " upright " << f.hochkant;
    }
    // The limit depends on a path segment named exactly "handy": "/handy/a.png" gets 320, while
    // "/handys/a.png" gets the general 900.
    EXPECT_EQ(hilfeBildHoechstBreite(u"https://x/handy/a.png"_s), 320);
    EXPECT_EQ(hilfeBildHoechstBreite(u"https://x/handys/a.png"_s), 900);
}

// A connection or timeout kind decides by itself, even with an empty text. With no kind the
// wording decides. A failure reported by the server is not a network failure whatever it says,
// which is why "timeout of the database" expects false.
TEST(HilfeNetzFehlerTest, ANetworkFailureIsKnownByItsKindOrItsWording)
{
    const struct
    {
        bool server;
        std::optional<HttpFehlerArt> art;
        const char *text;
        bool netz;
    } faelle[] = {
        {false, HttpFehlerArt::verbindung, "Connection refused", true},
        {false, HttpFehlerArt::verbindungsTimeout, "", true},
        {false, HttpFehlerArt::empfangsTimeout, "", true},
        {false, std::nullopt, "SocketException: Failed host lookup", true},
        {false, std::nullopt, "OS Error: errno = 7", true},
        {false, HttpFehlerArt::status, "HTTP 503", false},
        {false, HttpFehlerArt::sonstiges, "body too large", false},
        {true, std::nullopt, "timeout of the database", false},
    };
    for (const auto &f : faelle)
        EXPECT_EQ(hilfeNetzFehler(HilfeClient::Fehler{f.server, f.art, QString::fromLatin1(f.text)}), f.netz) << f.text;
}

// The topics in server order with their symbols and lines; a card opens its topic, Back returns to it, and the list
// comes from memory for the rest of the hour.
TEST_F(HilfeScreenTest, TheListShowsTheTopicsAndIsAskedOnceAnHour)
{
    listeOeffnen();
    EXPECT_EQ(qobject_cast<SettingsPage *>(Navigator::instance().top())->title(), "Help");
    EXPECT_EQ(text(u"hilfe-intro"_s), "Choose a topic. The guides come from the server and are always up to date.");
    EXPECT_EQ(texte(u"hilfe-thema-titel"_s), (QStringList{"First steps", "Remote control", "Portal and playlists"}));
    // Two lines for three topics: the empty line of the second topic makes no visible label.
    EXPECT_EQ(texte(u"hilfe-thema-unter"_s), (QStringList{"Enter your access and choose a profile", "Xtream, Stalker and M3U"}));
    EXPECT_EQ(sicht<QWidget>(u"hilfe-thema-0"_s)->findChild<QLabel *>(u"hilfe-thema-symbol"_s)->text(), "★");
    EXPECT_FALSE(sicht<QWidget>(u"hilfe-thema-1"_s)->findChild<QLabel *>(u"hilfe-thema-symbol"_s)->pixmap().isNull())
        << "no symbol: the help icon";
    EXPECT_EQ(h.focusLabel(), "hilfe-thema-0");
    h.hoverSweep();
    h.savePicture(u"help_screen"_s);

    h.press(Qt::Key_Down);
    h.press(Qt::Key_Return);
    // Checked before the answer is awaited: the page is on top at once and has its title from the
    // card, as the topic answer carries no title for the page.
    EXPECT_EQ(Navigator::instance().top()->objectName(), "hilfe-thema");
    EXPECT_EQ(qobject_cast<SettingsPage *>(Navigator::instance().top())->title(), "Remote control");
    warteAufErgebnis();
    // The numeric id 7 of the list has to reach the query as "7".
    EXPECT_TRUE(anfragen().contains(u"/hilfe/api.php?t=7&lang=en"_s)) << anfragen().join(u' ').toStdString();
    h.press(Qt::Key_Escape);
    warteAufFokus(u"hilfe-thema-1"_s); // Back lands on the card that opened the topic

    Navigator::instance().pop();
    // 3,600,000 ms is exactly one hour, and an entry of exactly that age still counts. The single
    // millisecond added further down makes it too old, so the two steps pin the limit from both
    // sides.
    uhr.advanceMs(3'600'000);
    listeOeffnen();
    EXPECT_EQ(texte(u"hilfe-thema-titel"_s).size(), 3);
    // count() compares whole entries, so the topic request with its "t=7" is not included.
    EXPECT_EQ(anfragen().count(u"/hilfe/api.php?lang=en"_s), 1) << "within the hour from memory";
    Navigator::instance().pop();
    uhr.advanceMs(1);
    listeOeffnen();
    EXPECT_EQ(anfragen().count(u"/hilfe/api.php?lang=en"_s), 2) << "after the hour asked again";
}

// An empty answer is a success: its view stays for the hour, and its retry asks nobody.
TEST_F(HilfeScreenTest, AnEmptyListShowsTheEmptyViewAndItsRetryComesFromMemory)
{
    // The answer has no "themen" at all, which is read as an empty list and not as a failure.
    listenAntwort = R"({"ok":true})";
    listeOeffnen();
    EXPECT_EQ(text(u"hilfe-leer-text"_s), "There are no guides in this language yet.");
    EXPECT_EQ(h.focusLabel(), "hilfe-nochmal");
    h.press(Qt::Key_Return);
    warteAufErgebnis();
    EXPECT_EQ(text(u"hilfe-leer-text"_s), "There are no guides in this language yet.");
    EXPECT_EQ(apiAnfragen(), 1);
    EXPECT_EQ(h.focusLabel(), "hilfe-nochmal");
}

// Another language empties the cache and loads the list in it; the old language's list is asked again later.
TEST_F(HilfeScreenTest, ALanguageChangeEmptiesTheCacheAndLoadsTheListInTheNewLanguage)
{
    listeOeffnen();
    // The pointer is taken once and used again after the change, so the same page has to reload
    // itself instead of being replaced by a new one.
    auto *screen = qobject_cast<HilfeScreen *>(Navigator::instance().top());
    EXPECT_EQ(screen->sprache(), "en");
    // The choice and the window's localization scope are separate, so the test sets both, the
    // choice first.
    LocaleController::instance().setChoice(u"de"_s);
    setLocalizationScope(h.window(), u"de"_s);
    warteAufErgebnis();
    EXPECT_EQ(screen->sprache(), "de");
    EXPECT_EQ(screen->title(), "Hilfe");
    EXPECT_EQ(anfragen().filter(u"/hilfe/api.php"_s), (QStringList{"/hilfe/api.php?lang=en", "/hilfe/api.php?lang=de"}));
    EXPECT_EQ(h.focusLabel(), "hilfe-thema-0");

    // The clock has not moved, so age cannot explain a third request; it shows that the first
    // English list was dropped.
    LocaleController::instance().setChoice(u"en"_s);
    setLocalizationScope(h.window(), u"en"_s);
    warteAufErgebnis();
    EXPECT_EQ(apiAnfragen(), 3) << "the English list went with the change";
}

// Every kind of paragraph is a block of its own; the server's texts show as the text they are; pictures come from
// the origin, within their widths, and one that cannot be had takes no room.
TEST_F(HilfeScreenTest, EveryParagraphKindIsABlockOfItsOwn)
{
    themaOeffnen();
    QWidget *seite = Navigator::instance().top();
    QStringList bloecke;
    // isVisibleTo(seite) follows hidden parents up to the page, so a block hidden along with its
    // picture is not counted.
    for (FokusBlock *b : seite->findChildren<FokusBlock *>())
        if (b->isVisibleTo(seite))
            bloecke << b->objectName();
    // Two blocks come from the first section and five from the second: pairs, text, two pictures
    // and the unknown kind with a text. The eighth belongs to "Still stuck?", which has a heading
    // but no paragraphs.
    EXPECT_EQ(bloecke.size(), 8) << "a paragraph with nothing to show and a missing picture are no stops: "
                                 << bloecke.join(u' ').toStdString();
    EXPECT_EQ(texte(u"hilfe-abschnitt"_s), (QStringList{"Before you start", "The keys", "Still stuck?"}));
    EXPECT_EQ(text(u"hilfe-merk-text"_s), "Keep the access data of your provider at hand.");
    EXPECT_NE(sicht<QLabel>(u"hilfe-merk-symbol"_s), nullptr);
    // The number 3 among the points is shown as text, and the bullet is part of the label's own
    // text.
    EXPECT_EQ(texte(u"hilfe-punkt"_s), (QStringList{"•  Server address", "•  User name", "•  3"}));
    QStringList paare;
    for (const QString &html : texte(u"hilfe-paar"_s)) {
        // The pair labels hold HTML, so they are rendered to plain text before comparing. Escaped
        // tags come back as the characters "<b>x</b>"; had they acted as markup, only "x" would
        // remain.
        QTextDocument dokument;
        dokument.setHtml(html);
        paare << dokument.toPlainText();
    }
    // A pair without "was" stands alone, with no colon before it.
    EXPECT_EQ(paare, (QStringList{"OK: opens the channel", "without a label", "<b>x</b>: <i>y</i>"}));
    EXPECT_EQ(sicht<QLabel>(u"hilfe-text"_s)->textFormat(), Qt::PlainText);
    // An unknown kind falls back to its text; the second unknown paragraph has none and leaves no
    // label.
    EXPECT_EQ(texte(u"hilfe-text"_s), (QStringList{"<img src=x> stays a text.", "A kind this version does not know."}));
    EXPECT_EQ(text(u"hilfe-bild-unter"_s), "The menu on a television");

    const QList<HilfeBild *> bilder = seite->findChildren<HilfeBild *>();
    // An assertion that stops the test, because the lines below index into the list. The order
    // follows the answer: wide picture, phone picture, missing picture.
    ASSERT_EQ(bilder.size(), 3);
    EXPECT_TRUE(anfragen().contains(u"/hilfe/bilder/menue.png"_s)) << "landscape: the wide picture, on the origin";
    EXPECT_FALSE(anfragen().contains(u"/hilfe/handy/menue.png"_s));
    EXPECT_EQ(bilder[0]->bildRect().size(), QSize(bilder[0]->width(), bilder[0]->width() / 4))
        << "as wide as the column allows, its height by proportion";
    EXPECT_LE(bilder[0]->width(), 900);
    // The limit of 320 applies to the 480 x 720 picture, and 320 * 720 / 480 gives the height of
    // 480.
    EXPECT_EQ(bilder[1]->bildRect().size(), QSize(320, 480)) << "a phone's picture at most 320 wide";
    EXPECT_EQ(bilder[2]->stand(), PlakatBild::Stand::fehlgeschlagen);
    EXPECT_FALSE(bilder[2]->isVisibleTo(seite));
    // The block sits two parents above the picture. Hiding the picture alone would leave an empty
    // stop for the focus.
    EXPECT_FALSE(bilder[2]->parentWidget()->parentWidget()->isVisibleTo(seite)) << "its empty block is gone too";

    EXPECT_EQ(h.focusLabel(), "hilfe-block-0");
    h.hoverSweep();
    h.savePicture(u"help_topic"_s);
}

// Sections whose paragraphs all have nothing to show leave no block: the page says there is nothing yet, with its
// retry to stop on, instead of an empty page.
TEST_F(HilfeScreenTest, ATopicWithNothingToShowIsTheEmptyView)
{
    // A picture without an address, an unknown kind without text and a list without points. The
    // section title is empty too, since a heading alone would make a block.
    themaAntwort = R"({"ok":true,"abschnitte":[{"titel":"","absaetze":[{"art":"bild"},{"art":"neu"},{"art":"liste"}]}]})";
    themaOeffnen();
    EXPECT_EQ(text(u"hilfe-leer-text"_s), "Nothing has been written on this topic yet.");
    EXPECT_EQ(h.focusLabel(), "hilfe-nochmal");
}

// The remote: the list and a guide are walked by the arrows, both wrap around, OK opens and Back returns.
TEST_F(HilfeTvTest, TheRemoteWalksTheListAndAGuideBlockByBlock)
{
    listeOeffnen();
    EXPECT_EQ(gang(Qt::Key_Down, 3), (QStringList{"hilfe-thema-0", "hilfe-thema-1", "hilfe-thema-2", "hilfe-thema-0"}));
    h.press(Qt::Key_Up);
    EXPECT_EQ(h.focusLabel(), "hilfe-thema-2") << "up from the first wraps to the last";
    // Wraps forward to the first card again, so the OK below opens the first topic.
    h.press(Qt::Key_Down);
    h.savePicture(u"help_screen_tv"_s);

    h.press(Qt::Key_Select);
    warteAufErgebnis();
    EXPECT_EQ(h.focusLabel(), "hilfe-block-0");
    // Eight presses give nine labels: the eight blocks and then the first one again. As a set they
    // count eight, because the first block appears twice.
    const QStringList runter = gang(Qt::Key_Down, 8);
    EXPECT_EQ(runter.last(), "hilfe-block-0") << "down from the last block wraps to the first: "
                                               << runter.join(u' ').toStdString();
    EXPECT_EQ(QSet<QString>(runter.begin(), runter.end()).size(), 8) << "every shown block is a stop";
    h.press(Qt::Key_Up);
    // runter[7] is the label before the wrap, hence the last block.
    EXPECT_EQ(h.focusLabel(), runter[7]) << "up from the first wraps to the last";
    // The focus is on the last block here: the first press wraps to block 0 and the other five
    // lead to block 5.
    gang(Qt::Key_Down, 6);
    EXPECT_EQ(h.focusLabel(), "hilfe-block-5");
    const HilfeBild *handy = Navigator::instance().top()->findChildren<HilfeBild *>().at(1);
    // At the usual 320 the picture would be 480 high; here the height is the tighter limit, and
    // 405 high at two to three means 270 wide.
    EXPECT_EQ(handy->bildRect().size(), QSize(270, 405)) << "a phone's tall picture stays within the screen";
    h.savePicture(u"help_topic_tv"_s);

    h.press(Qt::Key_Escape);
    warteAufFokus(u"hilfe-thema-0"_s);
    EXPECT_EQ(Navigator::instance().top()->objectName(), "hilfe");
}

// Each failure says what failed; none is kept, so the retry asks again and shows the list once the server answers.
TEST_F(HilfeTvTest, AFailureSaysWhatFailedAndTheRetryAsksAgain)
{
    // The first row fails through "ok":false and brings its own words. The second is valid JSON
    // with "ok":true and more than 2 MiB long, so nothing but its size can make it fail. The third
    // never reaches the server and must stay last, because it swaps the client for one on a closed
    // port.
    const struct
    {
        const char *fall;
        QByteArray antwort;
        bool ohneServer;
        int symbol;
        const char *titel;
        const char *hinweis;
        const char *detail; // empty: any
    } faelle[] = {
        {"server", R"({"ok":false,"error":"Wartung bis 14 Uhr"})", false, int(MaterialSymbol::errorOutline),
         "The server could not deliver the help.", "Try again in a moment.", "Wartung bis 14 Uhr"},
        {"too large", QByteArray(R"({"ok":true,"x":")") + QByteArray(2 * 1024 * 1024, 'a') + R"("})", false,
         int(MaterialSymbol::errorOutline), "The help could not be loaded.", "Try again in a moment.", ""},
        {"no connection", {}, true, int(MaterialSymbol::wifiOff), "The help could not be loaded.",
         "The device cannot reach the server. Check the internet connection and try again.", ""},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.fall);
        listenAntwort = f.antwort;
        if (f.ohneServer)
            client.emplace(HilfeClient::Optionen{u"http://127.0.0.1:%1"_s.arg(HttpTestServer::closedPort()),
                                                 std::nullopt, &uhr});
        // The cache is not emptied between the rounds, so a kept failure would show up here as the
        // message of the round before.
        listeOeffnen();
        EXPECT_EQ(sicht<QLabel>(u"hilfe-fehler-symbol"_s)->property("symbol").toInt(), f.symbol);
        EXPECT_EQ(text(u"hilfe-fehler-titel"_s), QString::fromUtf8(f.titel));
        EXPECT_EQ(text(u"hilfe-fehler-hinweis"_s), QString::fromUtf8(f.hinweis));
        // Exact wording is checked where the test supplied it; for the other rows it is enough
        // that some detail is shown.
        if (*f.detail)
            EXPECT_EQ(text(u"hilfe-fehler-detail"_s), QString::fromUtf8(f.detail));
        else
            EXPECT_FALSE(text(u"hilfe-fehler-detail"_s).isEmpty());
        EXPECT_EQ(h.focusLabel(), "hilfe-nochmal");
        // The last round leaves its page open; it is popped after the loop, before the client is
        // replaced.
        if (f.ohneServer)
            h.savePicture(u"help_error_tv"_s);
        else
            Navigator::instance().pop();
    }

    // The server is back: the retry goes to it again.
    const int vorher = apiAnfragen();
    Navigator::instance().pop();
    client.emplace(HilfeClient::Optionen{server.baseUrl(), std::nullopt, &uhr});
    // A refusal without "error" makes the page fall back to a fixed text as its detail.
    listenAntwort = R"({"ok":false})";
    listeOeffnen();
    EXPECT_EQ(text(u"hilfe-fehler-detail"_s), "Unbekannter Fehler");
    listenAntwort = kListe;
    h.press(Qt::Key_Select);
    warteAufErgebnis();
    // One request for the opening that was refused and one for the retry. Attempts on the closed
    // port are not in this server's record.
    EXPECT_EQ(apiAnfragen(), vorher + 2) << "a failure is not kept";
    EXPECT_EQ(h.focusLabel(), "hilfe-thema-0");
}

} // namespace
