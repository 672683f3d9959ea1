#include "core/config/app_settings.h"
#include "core/config/app_theme.h"
#include "core/utils/mask.h"
#include "core/vpn/vpn_service.h"
#include "core/vpn/vpn_sperre.h"
#include "features/shared/after_frame.h"
#include "features/shared/bremse_zeit.h"
#include "features/shared/fehler_ansicht.h"
#include "features/shared/load_error.h"
#include "features/shared/material_symbol.h"
#include "features/shared/zeilen_kuerzen.h"
#include "l10n/app_localizations.h"
#include "support/fake_clock.h"
#include "support/screen_harness.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QTimeZone>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <optional>

using namespace tolvek;
using namespace tolvek::test;
using namespace Qt::Literals::StringLiterals;

namespace {

HttpAntwort antwort(int status, const char *body = "")
{
    HttpAntwort a = HttpAntwort::failed(HttpFehlerArt::status, QStringLiteral("HTTP-Status %1").arg(status), status);
    a.body = body;
    return a;
}

TEST(Sperrcode, TheFirstBlockingCodeOfAFailedReplysBody)
{
    const struct
    {
        const char *body;
        std::optional<QString> code;
    } faelle[] = {
        {"<title>Access denied | error code: 1006</title>", "1006"},
        {"Error 1005 Ray ID: 8", "1005"},
        {"error code 1008", "1008"},
        {"error code: 1007 … Error 1005", "1005"}, // the codes are tried in order, not the text
        {"error code: 1009", std::nullopt},
        {"Error: 1006", std::nullopt},
        {"code 1006", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &f : faelle)
        EXPECT_EQ(sperrcodeAus(antwort(403, f.body)), f.code) << f.body;

    HttpAntwort ok;
    ok.status = 200;
    ok.body = "error code: 1006";
    EXPECT_EQ(sperrcodeAus(ok), std::nullopt) << "a reply that did not fail";
    EXPECT_EQ(sperrcodeAus(HttpAntwort::failed(HttpFehlerArt::verbindung, QStringLiteral("error code: 1006"))),
              std::nullopt)
        << "a failure without a reply has no body";
}

class VpnStufe
{
public:
    explicit VpnStufe(VpnStage stage) { VpnService::instance().stage.set(stage); }
    ~VpnStufe() { VpnService::instance().stage.set(VpnStage::disconnected); }
};

TEST(LadeFehlerArt, VpnBlockNeedsTheConnectedVpnAndA403ReplyNoConnectionReadsTheText)
{
    const struct
    {
        VpnStage stage;
        std::optional<int> status;
        const char *text;
        LadeFehlerArt art;
    } faelle[] = {
        {VpnStage::connected, 403, "HTTP-Status 403", LadeFehlerArt::vpnSperre},
        {VpnStage::disconnected, 403, "HTTP-Status 403", LadeFehlerArt::sonstiges},
        {VpnStage::error, 403, "HTTP-Status 403", LadeFehlerArt::sonstiges},
        {VpnStage::connected, 404, "HTTP-Status 404", LadeFehlerArt::sonstiges},
        {VpnStage::connected, std::nullopt, "HTTP-Status 403", LadeFehlerArt::sonstiges},
        {VpnStage::disconnected, std::nullopt, "SocketException: Failed host lookup: 'tv.example'",
         LadeFehlerArt::keineVerbindung},
        {VpnStage::disconnected, std::nullopt, "FAILED HOST LOOKUP", LadeFehlerArt::keineVerbindung},
        {VpnStage::disconnected, std::nullopt, "No address associated with hostname", LadeFehlerArt::keineVerbindung},
        {VpnStage::disconnected, std::nullopt, "OS Error: ..., errno = 7", LadeFehlerArt::keineVerbindung},
        {VpnStage::disconnected, std::nullopt, "(errno=7)", LadeFehlerArt::keineVerbindung},
        {VpnStage::disconnected, std::nullopt, "Host *** not found", LadeFehlerArt::keineVerbindung},
        {VpnStage::disconnected, std::nullopt, "Connection refused", LadeFehlerArt::sonstiges},
        {VpnStage::disconnected, std::nullopt, "Errno = 7", LadeFehlerArt::sonstiges},
    };
    for (const auto &f : faelle) {
        VpnStufe stufe(f.stage);
        LadeFehler fehler{QString::fromUtf8(f.text)};
        if (f.status)
            fehler.antwort = antwort(*f.status);
        EXPECT_EQ(ladeFehlerArt(fehler, fehler.text), f.art) << f.text << " " << f.status.value_or(0);
    }
}

class GreiftFokus final : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;
    bool gegriffen = false;

protected:
    void showEvent(QShowEvent *event) override
    {
        QLineEdit::showEvent(event);
        afterFrame(this, [this] {
            setFocus();
            gegriffen = true;
        });
    }
};

class LoadErrorTest : public ::testing::Test
{
public:
    LoadErrorTest() { setLocalizationScope(h.window(), QStringLiteral("en")); }
    ~LoadErrorTest() override
    {
        AppSettings &s = AppSettings::instance();
        s.xtreamHost.clear();
        s.xtreamHosts.clear();
        s.xtreamAnzeige.clear();
        s.sourceKind = SourceKind::xtream;
        s.m3uUrl = QString();
        setMaskSecrets({});
        LoadError::zugangEinsetzen({});
    }

    void zugang(const QString &host, const QStringList &anzeige = {})
    {
        AppSettings &s = AppSettings::instance();
        s.xtreamHost = host;
        s.xtreamHosts = host.isEmpty() ? QStringList() : QStringList{host};
        s.xtreamAnzeige = anzeige;
        setMaskSecrets({QStringLiteral("anna"), QStringLiteral("geheim99"), host, s.alleAdressen()});
    }

    LoadError *zeige(const LadeFehler &fehler)
    {
        auto *view = new LoadError(
            fehler, [this] { ++wiederholt; }, h.window());
        h.show(view);
        h.waitForFrames();
        return view;
    }
    static QString text(const LoadError *view, const char *name)
    {
        return view->findChild<QLabel *>(QString::fromLatin1(name))->text();
    }

    ScreenHarness h;
    int wiederholt = 0;
};

TEST_F(LoadErrorTest, EachKindExplainsItselfAndNamesTheServer)
{
    zugang(QStringLiteral("tv.example"));
    {
        VpnStufe stufe(VpnStage::connected);
        LoadError *view = zeige({QStringLiteral("HTTP-Status 403"), antwort(403, "error code: 1006")});
        EXPECT_EQ(view->art(), LadeFehlerArt::vpnSperre);
        EXPECT_EQ(text(view, "load-error-titel"), "Provider blocks the VPN");
        EXPECT_EQ(text(view, "load-error-server"), "Server: tv.example");
        EXPECT_EQ(text(view, "load-error-erklaerung"), "Cloudflare 1006\n\n" + L::of(view).shVpnBlockedHint());
        EXPECT_EQ(view->findChild<QLabel *>(QStringLiteral("load-error-symbol"))->property("symbol").toInt(),
                  int(MaterialSymbol::vpnLock));
        delete view;

        view = zeige({QStringLiteral("HTTP-Status 403"), antwort(403, "Forbidden")});
        EXPECT_EQ(text(view, "load-error-erklaerung"), L::of(view).shVpnBlockedHint());
        delete view;
    }

    LoadError *view = zeige({QStringLiteral("SocketException: Failed host lookup: 'tv.example'")});
    EXPECT_EQ(view->art(), LadeFehlerArt::keineVerbindung);
    EXPECT_EQ(text(view, "load-error-titel"), "No connection to the server");
    EXPECT_EQ(text(view, "load-error-erklaerung"), L::of(view).shDnsHint());
    EXPECT_TRUE(text(view, "load-error-erklaerung").startsWith("The box could not resolve"));
    EXPECT_EQ(view->findChild<QLabel *>(QStringLiteral("load-error-symbol"))->property("symbol").toInt(),
              int(MaterialSymbol::wifiOff));
    delete view;

    view = zeige({QStringLiteral("HTTP-Status 403"), antwort(403, "error code: 1006")});
    EXPECT_EQ(view->art(), LadeFehlerArt::sonstiges) << "403 without the VPN";
    EXPECT_EQ(text(view, "load-error-titel"), "Error while loading");
    EXPECT_EQ(text(view, "load-error-erklaerung"), L::of(view).ladeFehlerAbgelehnt());
    EXPECT_TRUE(view->findChild<QLabel *>(QStringLiteral("load-error-erklaerung"))->alignment() & Qt::AlignHCenter);
    delete view;
}

// A failure of the transport reads as the user's message of its kind, in the user's language; its own line goes to
// the log and stays in the details. A provider's failure that says more reads as what it says: the object of a
// disabled or expired account, an answer that is no list, a reply that broke off in its body (and only that: a
// connection closed before any answer is a server that does not answer). Any other failure shows its text.
TEST_F(LoadErrorTest, FailuresReadAsTheirKindAndTheLineGoesToTheLog)
{
    zugang(QStringLiteral("tv.example"));
    const QString keineAntwort = QStringLiteral("The server does not answer. Check your internet connection or try "
                                                "again later.");
    const auto geschlossen = [](int status) {
        return ProviderError{QStringLiteral("Connection closed"),
                             HttpFehler{HttpFehlerArt::verbindung, QStringLiteral("Connection closed"), status}};
    };
    const struct
    {
        ProviderError fehler;
        QString erklaerung;
    } faelle[] = {
        {{QStringLiteral("Empfangs-Timeout nach 30000 ms")}, keineAntwort},
        {{QStringLiteral("Verbindungs-Timeout nach 10000 ms")}, keineAntwort},
        {{QStringLiteral("Network unreachable")}, keineAntwort},
        {{QStringLiteral("Connection refused")}, keineAntwort},
        {{QStringLiteral("HTTP-Status 403")}, QStringLiteral("The server refused access. Check your account details.")},
        {{QStringLiteral("HTTP-Status 404")},
         QStringLiteral("The server does not have this list. Check the server URL in your account details.")},
        {{QStringLiteral("Antwort ist kein JSON")}, QStringLiteral("Antwort ist kein JSON")},
        {{ProviderError::kZugangInaktiv},
         QStringLiteral("Your provider reports that your account is not active. It may have expired or been disabled. "
                        "Contact your provider.")},
        {{ProviderError::kKeineListe},
         QStringLiteral("Your provider's answer is not a list. Try again later or contact your provider.")},
        {geschlossen(200),
         QStringLiteral("The connection broke off while loading. Check your internet connection and try again.")},
        {geschlossen(0), keineAntwort},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.fehler.message.toStdString() +
                     (f.fehler.http ? " status " + std::to_string(f.fehler.http->status) : ""));
        LoadError *view = zeige(ladeFehlerAus(f.fehler));
        EXPECT_EQ(view->art(), LadeFehlerArt::sonstiges);
        EXPECT_EQ(text(view, "load-error-erklaerung"), f.erklaerung);
        EXPECT_EQ(text(view, "load-error-details-text"), f.fehler.message);
        EXPECT_TRUE(h.logLines().contains(QStringLiteral("LADEFEHLER: ") + f.fehler.message));
        delete view;
    }
    // Another service's answer that is no list is not the provider's account.
    LoadError *view = zeige({ProviderError::kZugangInaktiv, std::nullopt, QStringLiteral("all.api.example"), true});
    EXPECT_EQ(text(view, "load-error-erklaerung"), ProviderError::kZugangInaktiv);
    delete view;
}

// A playlist's failure names the playlist's address, without its access data, and the page leads to the account
// details where the program has installed that way.
TEST_F(LoadErrorTest, AnotherServiceIsExplainedByItsOwnSentenceWithoutTheAccountDetails)
{
    LoadError::zugangEinsetzen([] {});
    const QString satz =
        QStringLiteral("The radio directory cannot be reached right now. Host all.api.example not found");
    for (const QString &zeile :
         {satz, QStringLiteral("The radio directory cannot be reached right now. Connection refused")}) {
        LoadError *view = zeige({zeile, std::nullopt, QStringLiteral("all.api.example"), true});
        EXPECT_EQ(text(view, "load-error-erklaerung"), zeile);
        EXPECT_EQ(view->findChild<QPushButton *>(QStringLiteral("load-error-zugang")), nullptr);
        EXPECT_TRUE(view->findChild<QPushButton *>(QStringLiteral("load-error-retry")));
        delete view;
    }
}

TEST_F(LoadErrorTest, APlaylistNamesItsAddressAndTheAccountDetailsAreOneKeyAway)
{
    AppSettings &s = AppSettings::instance();
    s.sourceKind = SourceKind::m3u;
    s.m3uUrl = QStringLiteral("http://liste.example/get.php?username=anna&password=geheim99");
    setMaskSecrets({QStringLiteral("anna"), QStringLiteral("geheim99"), QString(), {}});
    LoadError *view = zeige({QStringLiteral("Empfangs-Timeout nach 30000 ms")});
    const QString server = text(view, "load-error-server");
    EXPECT_TRUE(server.startsWith(QStringLiteral("Server: http://liste.example/get.php"))) << server.toStdString();
    EXPECT_FALSE(server.contains(QStringLiteral("geheim99"))) << server.toStdString();
    EXPECT_EQ(view->findChild<QPushButton *>(QStringLiteral("load-error-zugang")), nullptr)
        << "no way to the account details where none is installed";
    delete view;

    int geoeffnet = 0;
    LoadError::zugangEinsetzen([&] { ++geoeffnet; });
    view = zeige({QStringLiteral("Empfangs-Timeout nach 30000 ms")});
    auto *zugang = view->findChild<QPushButton *>(QStringLiteral("load-error-zugang"));
    ASSERT_NE(zugang, nullptr);
    EXPECT_EQ(zugang->text(), "Account details");
    EXPECT_EQ(h.focusLabel(), "load-error-retry");
    h.press(Qt::Key_Down);
    EXPECT_EQ(h.focusLabel(), "load-error-zugang");
    h.press(Qt::Key_Return);
    EXPECT_EQ(geoeffnet, 1);
    EXPECT_EQ(wiederholt, 0);
    delete view;
}

TEST_F(LoadErrorTest, TheServerLineAndTheTextHideWhatTheCustomerMayNotSee)
{
    const QString roh = QStringLiteral("GET http://anna:geheim99@tv.example/live/anna/geheim99/1.ts: <b>502</b>");
    const struct
    {
        const char *host;
        QStringList anzeige;
        const char *server;
        bool hostVerdeckt;
    } faelle[] = {
        {"", {}, "Server: (not set)", false},
        {"tv.example", {}, "Server: tv.example", false},
        {"tv.example", {QStringLiteral("aus")}, "Server: ***", true},
        {"tv.example", {QStringLiteral("name:Nordlicht TV")}, "Server: Nordlicht TV", true},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.server);
        zugang(QString::fromLatin1(f.host), f.anzeige);
        LoadError *view = zeige({roh});
        EXPECT_EQ(text(view, "load-error-server"), f.server);
        auto *details = view->findChild<QLabel *>(QStringLiteral("load-error-details-text"));
        for (const QString &shown : {text(view, "load-error-erklaerung"), details->text()}) {
            EXPECT_EQ(shown, fehlerTextFuerKunden(roh));
            EXPECT_FALSE(shown.contains(QStringLiteral("geheim99"))) << shown.toStdString();
            EXPECT_TRUE(shown.contains(QStringLiteral("<b>502</b>")));
            if (*f.host) {
                EXPECT_EQ(shown.contains(QStringLiteral("tv.example")), !f.hostVerdeckt) << shown.toStdString();
            }
        }
        EXPECT_EQ(details->textFormat(), Qt::PlainText);
        delete view;
    }
}

TEST_F(LoadErrorTest, RetryTakesTheFocusTwiceAndTheRemoteOpensTheDetails)
{
    auto *screen = new QWidget(h.window());
    auto *layout = new QVBoxLayout(screen);
    auto *view = new LoadError(
        {QStringLiteral("kaputt")}, [this] { ++wiederholt; }, screen);
    layout->addWidget(view);
    // A field shown after the view that takes the focus in the first frame loses it to the retry button.
    auto *suche = new GreiftFokus(screen);
    layout->addWidget(suche);
    h.show(screen);
    h.waitForFrames();
    EXPECT_TRUE(suche->gegriffen);
    EXPECT_EQ(h.focusLabel(), "load-error-retry");
    auto *retry = view->findChild<QPushButton *>(QStringLiteral("load-error-retry"));
    EXPECT_EQ(retry->text(), "Try again");

    // The header of the details is a stop of the arrow keys, their text is not.
    auto *aufklappen = view->findChild<QToolButton *>(QStringLiteral("load-error-details"));
    auto *details = view->findChild<QLabel *>(QStringLiteral("load-error-details-text"));
    EXPECT_EQ(aufklappen->text(), "Technical details");
    EXPECT_EQ(details->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(details->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_FALSE(details->isVisible());
    h.press(Qt::Key_Up);
    EXPECT_EQ(h.focusLabel(), "load-error-details");
    h.press(Qt::Key_Return);
    EXPECT_TRUE(details->isVisible());
    EXPECT_EQ(details->text(), "kaputt");
    h.press(Qt::Key_Down);
    EXPECT_EQ(h.focusLabel(), "load-error-retry") << "over the text to the button";

    h.press(Qt::Key_Return);
    EXPECT_EQ(wiederholt, 1);
}

TEST_F(LoadErrorTest, FailurePageTakesItsTextsFromTheCatalogueOrFallsBackToEnglish)
{
    setLocalizationScope(h.window(), QStringLiteral("de"));
    const QString lang = QStringLiteral("eins\nzwei\ndrei\nvier\nfünf\nsechs http://anna:geheim99@tv.example/");
    auto *page = new FehlerAnsicht(lang, h.window());
    h.show(page);
    h.waitForFrames();
    EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("fehler-titel"))->text(),
              "Dieser Bildschirm ließ sich nicht öffnen");
    EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("fehler-erklaerung"))->text(),
              "Häufig liegt es an der Serveradresse. In den Einstellungen kannst du sie prüfen und ändern.");
    EXPECT_EQ(page->findChild<QPushButton *>(QStringLiteral("fehler-knopf"))->text(), "Zu den Einstellungen");
    EXPECT_EQ(h.focusLabel(), "fehler-knopf");
    const QString gezeigt = page->findChild<QLabel *>(QStringLiteral("fehler-text"))->text();
    const QLabel *klein = page->findChild<QLabel *>(QStringLiteral("fehler-text"));
    EXPECT_EQ(gezeigt, hoechstensZeilen(fehlerTextFuerKunden(lang), klein->font(), klein->contentsRect().width(), 4));
    EXPECT_EQ(gezeigt.count(QLatin1Char('\n')), 3);
    EXPECT_TRUE(gezeigt.startsWith("eins\nzwei\ndrei\nvier")) << gezeigt.toStdString();
    EXPECT_FALSE(gezeigt.contains("geheim99"));
    delete page;

    QWidget ohneKatalog;
    FehlerAnsicht fallback(QStringLiteral("x"), &ohneKatalog);
    EXPECT_EQ(fallback.findChild<QLabel *>(QStringLiteral("fehler-titel"))->text(), "This screen could not open");
    EXPECT_EQ(fallback.findChild<QLabel *>(QStringLiteral("fehler-erklaerung"))->text(),
              "Often the server address is the cause. You can check it in the settings.");
    EXPECT_EQ(fallback.findChild<QPushButton *>(QStringLiteral("fehler-knopf"))->text(), "Go to settings");
}

TEST(ZeilenKuerzen, LongTextsEndTheirLastLineWithAnEllipsis)
{
    QFont schrift(QStringLiteral("DejaVu Sans"));
    schrift.setPixelSize(12);
    const int breite = QFontMetrics(schrift).horizontalAdvance(QStringLiteral("abcdefghij"));
    EXPECT_EQ(hoechstensZeilen(QStringLiteral("a\nb"), schrift, breite, 4), "a\nb");
    EXPECT_EQ(hoechstensZeilen(QStringLiteral("a\nb\nc\nd\ne\nf"), schrift, breite, 4), "a\nb\nc\nd e f");
    const QString lang = QStringLiteral("wort ").repeated(40);
    const QString zwei = hoechstensZeilen(lang, schrift, breite, 2);
    EXPECT_EQ(zwei.count(QLatin1Char('\n')), 1);
    EXPECT_TRUE(zwei.endsWith(QChar(0x2026))) << zwei.toStdString();
    EXPECT_LE(QFontMetrics(schrift).horizontalAdvance(zwei.section(QLatin1Char('\n'), 1)), breite);
}

// Lines drawn into a box as high as `zeilenHoehe` says show every pixel they show drawn without bounds: the last one
// keeps its descenders, at every size of the type scale, at the desktop's scale and the television's.
TEST(ZeilenKuerzen, LinesDrawnAsHighAsTheyAreLaidOutLoseNothing)
{
    const auto bild = [](const QString &text, const QFont &schrift, qreal skala, std::optional<qreal> hoehe) {
        QImage b(QSize(300, 120) * skala, QImage::Format_ARGB32);
        b.setDevicePixelRatio(skala);
        b.fill(Qt::black);
        QPainter maler(&b);
        maler.setFont(schrift);
        maler.setPen(Qt::white);
        maler.drawText(QRectF(0, 0.4, 300, hoehe.value_or(120)),
                       Qt::AlignLeft | Qt::AlignTop | (hoehe ? 0 : Qt::TextDontClip), text);
        return b;
    };
    for (const TextStyle stil : {TextStyle::caption, TextStyle::body, TextStyle::heading, TextStyle::title}) {
        const QFont schrift = textFont(stil, QFont(u"DejaVu Sans"_s));
        for (const int zeilen : {1, 2, 3}) {
            const QString text = QStringList(zeilen, u"gypsy jq"_s).join(u'\n');
            for (const qreal skala : {1.0, 2.0}) {
                SCOPED_TRACE(testing::Message()
                             << schrift.pixelSize() << " px, " << zeilen << " lines, scale " << skala);
                EXPECT_EQ(bild(text, schrift, skala, zeilenHoehe(text, schrift)), bild(text, schrift, skala, {}));
            }
        }
    }
}

TEST(BremseZeit, TodayTheTimeAnotherDayTheMediumDateBeforeIt)
{
    ScreenHarness h;
    const QDateTime jetzt(QDate(2026, 12, 15), QTime(9, 30));
    FakeClock uhr(jetzt.toMSecsSinceEpoch() * 1000);
    const QDateTime spaeter(QDate(2026, 12, 15), QTime(23, 45));
    const QDateTime morgen(QDate(2026, 12, 16), QTime(0, 15));
    // ICU writes the blank before "PM" as a narrow no-break space; Arabic writes ASCII digits like every other number.
    const struct
    {
        const char *sprache;
        QString heute;
        QString morgen;
    } faelle[] = {{"en", u"11:45\u202FPM"_s, u"Dec 16, 2026, 12:15\u202FAM"_s},
                  {"de", u"23:45"_s, u"16.12.2026, 00:15"_s},
                  {"ar", u"11:45 م"_s, u"16\u200F/12\u200F/2026, 12:15 ص"_s}};
    for (const auto &f : faelle) {
        setLocalizationScope(h.window(), QString::fromLatin1(f.sprache));
        EXPECT_EQ(bremseZeitText(h.window(), spaeter, uhr), f.heute) << f.sprache;
        EXPECT_EQ(bremseZeitText(h.window(), morgen, uhr), f.morgen) << f.sprache;
    }
    setLocalizationScope(h.window(), QStringLiteral("de"));
    EXPECT_EQ(bremseZeitText(h.window(), spaeter, uhr), "23:45");
}

} // namespace
