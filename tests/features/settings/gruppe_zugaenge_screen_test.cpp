#include "core/config/app_settings.h"
#include "core/config/app_theme.h"
#include "core/support/fern_config_service.h"
#include "core/support/support_service.h"
#include "core/utils/mask.h"
#include "core/vpn/vpn_engine.h"
#include "core/vpn/vpn_service.h"
#include "core/vpn/vpn_store.h"
#include "features/settings/access_settings_screen.h"
#include "features/settings/gruppe_zugaenge_screen.h"
#include "features/settings/legale_listen_dialog.h"
#include "features/settings/settings_row.h"
#include "features/settings/settings_ziele.h"
#include "features/settings/tmdb_settings_screen.h"
#include "features/shared/antwort_dialog.h"
#include "features/shared/zeilen_kuerzen.h"
#include "features/support/support_chat_screen.h"
#include "root/navigator.h"
#include "support/app_root.h"
#include "support/screen_harness.h"
#include "support/url_fang.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <initializer_list>

using namespace tolvek;
using namespace tolvek::test;
using namespace Qt::StringLiterals;

namespace {

class SchaltbaresVpn final : public VpnStore
{
public:
    bool enabled() const override { return an; }
    bool an = false;
};

PlaylistEintrag eintrag(std::initializer_list<std::pair<const char *, const char *>> felder)
{
    PlaylistEintrag e;
    for (const auto &[key, value] : felder)
        e.insert(QString::fromLatin1(key), SealedValue(QString::fromUtf8(value)));
    return e;
}

// The access group over a plain first page, on lines set in memory; the settings are put back afterwards.
class GruppeZugaengeTest : public ::testing::Test
{
public:
    GruppeZugaengeTest() { einrichten(); }
    explicit GruppeZugaengeTest(ScreenHarness::Tv tv) : h(tv) { einrichten(); }
    ~GruppeZugaengeTest() override
    {
        AppSettings &e = AppSettings::instance();
        e.playlists = m_vorher.playlists;
        e.activePlaylistId = m_vorher.activePlaylistId;
        e.xtreamHost = m_vorher.xtreamHost;
        e.xtreamAnzeige = m_vorher.xtreamAnzeige;
        e.xtreamUsername = m_vorher.xtreamUsername;
        e.tmdbApiKey = m_vorher.tmdbApiKey;
        e.sourceKind = m_vorher.sourceKind;
        VpnStore::install(nullptr);
        VpnService::install(nullptr);
        QDesktopServices::unsetUrlHandler(u"https"_s);
    }

    void einrichten()
    {
        AppSettings &e = AppSettings::instance();
        m_vorher = {e.playlists,      e.activePlaylistId, e.xtreamHost, e.xtreamAnzeige,
                    e.xtreamUsername, e.tmdbApiKey,       e.sourceKind};
        e.playlists.clear();
        e.activePlaylistId.clear();
        e.xtreamHost.clear();
        e.xtreamAnzeige.clear();
        e.xtreamUsername = QString();
        e.tmdbApiKey = QString();
        VpnStore::install(&vpn);
        // The VPN page checks the outgoing address when it opens: here against a closed loopback port.
        VpnService::install(&vpnDienst);
        QDesktopServices::setUrlHandler(u"https"_s, &browser, "oeffne");
        showAppRoot(h, [](QWidget *parent) { return new QWidget(parent); });
    }
    /// The active line "Haupt" and a sealed second line, as the access settings store them.
    void zweiLinien()
    {
        AppSettings &e = AppSettings::instance();
        e.playlists = {eintrag({{"id", "a"},
                                {"name", "Haupt"},
                                {"host", "http://haupt.example:8080"},
                                {"user", "anna"},
                                {"pass", "geheim"}}),
                       eintrag({{"id", "b"},
                                {"host", "http://versteckt.example"},
                                {"user", "kunde7"},
                                {"pass", "pw7"},
                                {"hidden", "1"}})};
        e.activePlaylistId = u"a"_s;
        e.xtreamHost = u"http://haupt.example:8080"_s;
        e.xtreamUsername = u"anna"_s;
    }
    void oeffnen()
    {
        Navigator::instance().push(settingsZielRoute(SettingsZiel::zugaenge, u"Access"_s));
        h.waitForFrames();
        ASSERT_NE(qobject_cast<GruppeZugaengeScreen *>(Navigator::instance().top()), nullptr);
    }
    SettingsRow *row(const QString &name)
    {
        for (SettingsRow *r : Navigator::instance().top()->findChildren<SettingsRow *>(name)) {
            if (r->isVisible())
                return r;
        }
        return nullptr;
    }
    QString texte(const QString &name)
    {
        SettingsRow *r = row(name);
        return r ? r->text() + u" | "_s + r->zeile() : u"(none)"_s;
    }
    /// Every text the page shows.
    QStringList allesSichtbare()
    {
        QStringList alles;
        for (SettingsRow *r : Navigator::instance().top()->findChildren<SettingsRow *>()) {
            if (r->isVisible())
                alles << r->text() << r->zeile();
        }
        for (QLabel *l : Navigator::instance().top()->findChildren<QLabel *>()) {
            if (l->isVisible())
                alles << l->text();
        }
        return alles;
    }
    void runterBis(const QString &name, int taste = Qt::Key_Down)
    {
        for (int i = 0; i < 20 && h.focusLabel() != name; ++i)
            h.press(taste);
        ASSERT_EQ(h.focusLabel(), name);
    }
    AntwortDialog *dialog() { return h.window()->findChild<AntwortDialog *>(u"legale-listen"_s); }

    ScreenHarness h;
    SchaltbaresVpn vpn;
    VpnService vpnDienst{std::make_unique<VpnEngine>(),
                         VpnService::Optionen{u"https://127.0.0.1:9"_s, {}, 4'000, nullptr}};
    UrlFang browser;

private:
    struct
    {
        QList<PlaylistEintrag> playlists;
        QString activePlaylistId, xtreamHost;
        QStringList xtreamAnzeige;
        SealedValue xtreamUsername, tmdbApiKey;
        SourceKind sourceKind;
    } m_vorher;
};

// The height in device pixels of the lowest run of pixel rows of `bild` that hold ink between the columns `von` and
// `bis`: the last line of text there.
int untersteZeile(const QImage &bild, const QColor &grund, int von, int bis)
{
    const auto tinte = [&](int y) {
        for (int x = von; x < bis; ++x) {
            if (std::abs(bild.pixelColor(x, y).lightness() - grund.lightness()) > 30)
                return true;
        }
        return false;
    };
    int unten = bild.height() - 1;
    while (unten >= 0 && !tinte(unten))
        --unten;
    int oben = unten;
    while (oben > 0 && tinte(oben - 1))
        --oben;
    return unten < 0 ? 0 : unten - oben + 1;
}

// The last line below a card's title shows whole: its ink reaches as deep as the same line drawn alone without
// bounds, descenders included. A card has a symbol before its texts and an arrow after them.
::testing::AssertionResult letzteZeileGanz(SettingsRow *karte)
{
    const QImage bild = karte->grab().toImage();
    const qreal skala = bild.devicePixelRatio();
    const QColor grund = bild.pixelColor(bild.width() / 2, 1);
    const int links = 16 + 24 + 16;
    const int breite = karte->width() - links - (20 + 16 + 16);
    const QFont schrift = textFont(TextStyle::body, karte->font());
    const QString letzte = hoechstensZeilen(karte->zeile(), schrift, breite, 2).section(u'\n', -1);
    QImage allein(QSize(breite, 60) * skala, QImage::Format_ARGB32);
    allein.setDevicePixelRatio(skala);
    allein.fill(grund);
    QPainter maler(&allein);
    maler.setFont(schrift);
    QColor farbe = AppAccent::textColor();
    farbe.setAlphaF(0.65f);
    maler.setPen(farbe);
    maler.drawText(QRectF(0, 20, breite, 40), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, letzte);
    maler.end();
    const int erwartet = untersteZeile(allein, grund, 0, allein.width());
    const int gezeigt = untersteZeile(bild, grund, int(links * skala), int((links + breite) * skala));
    if (gezeigt == erwartet)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the last line \"" << letzte.toStdString() << "\" of "
                                         << karte->objectName().toStdString() << " shows " << gezeigt
                                         << " pixel rows of ink, drawn alone " << erwartet;
}

class GruppeZugaengeScreenTest : public GruppeZugaengeTest
{};

// Each stored line gets a block titled by its name, its visible address, its user or "List"; the subtitle tells a
// sealed line, the active one, or how the line is shown.
TEST_F(GruppeZugaengeScreenTest, EachStoredLineGetsABlockWithItsTitleAndSubtitle)
{
    AppSettings &e = AppSettings::instance();
    e.playlists = {
        eintrag({{"id", "a"}, {"name", "Haupt"}, {"host", "http://a.example"}, {"user", "anna"}}),
        eintrag({{"id", "b"}, {"host", "http://b.example"}, {"user", "ben"}}),
        eintrag({{"id", "c"}, {"host", "http://c.example"}, {"user", "carla"}, {"hostshow", "name:Mein Anbieter"}}),
        eintrag({{"id", "d"}, {"host", "http://d.example"}, {"user", "dora"}, {"hostshow", "aus"}}),
        eintrag({{"id", "e"}, {"host", "http://e.example"}, {"user", "emil"}, {"hidden", "1"}}),
        eintrag({{"id", "f"}}),
    };
    e.activePlaylistId = u"a"_s;
    e.xtreamHost = u"http://a.example"_s;
    oeffnen();

    EXPECT_EQ(texte(u"zugaenge-liste-0"_s), "Haupt | Active · http://a.example");
    EXPECT_EQ(texte(u"zugaenge-liste-1"_s), "http://b.example | http://b.example");
    EXPECT_EQ(texte(u"zugaenge-liste-2"_s), "Mein Anbieter | Mein Anbieter");
    EXPECT_EQ(texte(u"zugaenge-liste-3"_s), "dora | dora");
    EXPECT_EQ(texte(u"zugaenge-liste-4"_s), "emil | Versiegelt · emil");
    EXPECT_EQ(texte(u"zugaenge-liste-5"_s), "List | ");
    EXPECT_EQ(texte(u"zugaenge-support-0"_s), "Support | Writes to the provider of “Haupt”");
    EXPECT_EQ(texte(u"zugaenge-support-5"_s), "Support | Writes to the provider of “List”");
    EXPECT_EQ(texte(u"zugaenge-editor"_s), "Add or change playlist | http://a.example");
    EXPECT_EQ(row(u"zugaenge-liste-6"_s), nullptr);
    // The unread badge sits on the active line's support row only.
    EXPECT_NE(row(u"zugaenge-support-0"_s)->findChild<QWidget *>(u"support-abzeichen"_s), nullptr);
    for (int i = 1; i < 6; ++i)
        EXPECT_EQ(row(u"zugaenge-support-%1"_s.arg(i))->findChild<QWidget *>(u"support-abzeichen"_s), nullptr) << i;
    EXPECT_FALSE(Navigator::instance().top()->findChild<QLabel *>(u"zugaenge-keine-liste"_s));
}

// Without a line the text says so; the editor card still shows a main address stored without a line, and says
// when there is none.
TEST_F(GruppeZugaengeScreenTest, WithoutLinesTheTextShowsAndTheEditorCardTheMainAddress)
{
    AppSettings::instance().xtreamHost = u"http://ohne-liste.example:80"_s;
    oeffnen();
    const QLabel *leer = Navigator::instance().top()->findChild<QLabel *>(u"zugaenge-keine-liste"_s);
    ASSERT_NE(leer, nullptr);
    EXPECT_TRUE(leer->isVisible());
    EXPECT_EQ(leer->text(), "No playlist created yet. Every list gets its own support — separate from all the others.");
    EXPECT_EQ(row(u"zugaenge-liste-0"_s), nullptr);
    EXPECT_EQ(texte(u"zugaenge-editor"_s), "Add or change playlist | http://ohne-liste.example:80");
    Navigator::instance().pop();

    AppSettings::instance().xtreamHost.clear();
    oeffnen();
    EXPECT_EQ(texte(u"zugaenge-editor"_s), "Add or change playlist | No access set up yet");
}

// A sealed active line shows its user in both cards and its address nowhere; with a hidden main address the
// editor card falls back to the user too.
TEST_F(GruppeZugaengeScreenTest, ASealedLineNeverShowsAnAddress)
{
    AppSettings &e = AppSettings::instance();
    e.playlists = {eintrag({{"id", "v"}, {"host", "http://geheim.example"}, {"user", "kunde"}, {"hidden", "1"}})};
    e.activePlaylistId = u"v"_s;
    e.xtreamHost = u"http://geheim.example"_s;
    e.xtreamUsername = u"kunde"_s;
    oeffnen();
    EXPECT_EQ(texte(u"zugaenge-liste-0"_s), "kunde | Versiegelt · kunde");
    EXPECT_EQ(texte(u"zugaenge-editor"_s), "Add or change playlist | Versiegelt · kunde");
    EXPECT_FALSE(allesSichtbare().join(u'\n').contains(u"geheim.example"_s));
    Navigator::instance().pop();

    e.playlists = {eintrag({{"id", "v"}, {"host", "http://geheim.example"}, {"user", "kunde"}, {"hostshow", "aus"}})};
    e.xtreamAnzeige = {u"aus"_s};
    oeffnen();
    EXPECT_EQ(texte(u"zugaenge-editor"_s), "Add or change playlist | kunde");
    EXPECT_FALSE(allesSichtbare().join(u'\n').contains(u"geheim.example"_s));
}

// An active M3U line reads as the playlists card shows it, in its own card and in the editor card, and the account
// in its address's query never shows.
TEST_F(GruppeZugaengeScreenTest, AnActiveM3uLineShowsItsAddressWithoutItsCredentials)
{
    AppSettings &e = AppSettings::instance();
    e.playlists = {eintrag({{"id", "m"},
                            {"name", "Liste"},
                            {"kind", "m3u"},
                            {"url", "http://liste.example/get.php?username=anna&password=geheim99&type=m3u"}})};
    e.activePlaylistId = u"m"_s;
    e.sourceKind = SourceKind::m3u;
    // The masking secrets published by earlier tests' stores play no part here.
    setMaskSecrets({});
    oeffnen();
    const QString gezeigt = u"M3U · http://liste.example/get.php?username=***&password=***&type=m3u"_s;
    EXPECT_EQ(texte(u"zugaenge-liste-0"_s), u"Liste | Active · "_s + gezeigt);
    EXPECT_EQ(texte(u"zugaenge-editor"_s), u"Add or change playlist | "_s + gezeigt);
    EXPECT_FALSE(allesSichtbare().join(u'\n').contains(u"geheim99"_s));
}

// The support row of a line that is not the active one opens that line's own conversation; back in the group the
// focus is on the row again.
TEST_F(GruppeZugaengeScreenTest, AnotherLinesSupportOpensItsOwnConversation)
{
    zweiLinien();
    AppSettings::instance().playlists[0].remove(u"pass"_s);
    oeffnen();
    runterBis(u"zugaenge-support-1"_s);
    h.press(Qt::Key_Select);
    h.waitForFrames();
    ASSERT_NE(qobject_cast<SupportChatScreen *>(Navigator::instance().top()), nullptr);
    EXPECT_EQ(SupportService::instance().accountKeyOverride(),
              SupportService::keyFuerListe(u"http://versteckt.example"_s, u"pw7"_s, u"kunde7"_s));
    h.press(Qt::Key_Escape);
    h.waitForFrames();
    ASSERT_NE(qobject_cast<GruppeZugaengeScreen *>(Navigator::instance().top()), nullptr);
    EXPECT_EQ(SupportService::instance().accountKeyOverride(), std::nullopt);
    EXPECT_EQ(h.focusLabel(), "zugaenge-support-1");

    // A line stored without a password still has a conversation of its own.
    runterBis(u"zugaenge-support-0"_s, Qt::Key_Up);
    h.press(Qt::Key_Select);
    h.waitForFrames();
    EXPECT_EQ(SupportService::instance().accountKeyOverride(),
              SupportService::keyFuerListe(u"http://haupt.example:8080"_s, {}, u"anna"_s));
    h.press(Qt::Key_Escape);
    h.waitForFrames();
}

// The film-metadata and VPN cards show what was changed on the page they opened; a playlist card opens the access
// settings without switching lines.
TEST_F(GruppeZugaengeScreenTest, CardsShowWhatChangedOnThePagesTheyOpened)
{
    zweiLinien();
    oeffnen();
    EXPECT_EQ(h.focusLabel(), "box-nr-karte");
    EXPECT_EQ(texte(u"zugaenge-tmdb"_s), "TMDB add-on | Not active (optional, free)");
    h.press(Qt::Key_Down);
    EXPECT_EQ(texte(u"zugaenge-vpn"_s), "VPN | Off");

    h.press(Qt::Key_Select);
    h.waitForFrames();
    ASSERT_NE(dynamic_cast<TmdbSettingsScreen *>(Navigator::instance().top()), nullptr);
    AppSettings::instance().tmdbApiKey = u"0123456789abcdef"_s;
    h.press(Qt::Key_Escape);
    h.waitForFrames();
    EXPECT_EQ(texte(u"zugaenge-tmdb"_s), "TMDB add-on | Active — cast + age-rating analysis running");
    EXPECT_EQ(h.focusLabel(), "zugaenge-tmdb");

    h.press(Qt::Key_Down);
    h.press(Qt::Key_Select);
    h.waitForFrames();
    EXPECT_EQ(Navigator::instance().top()->objectName(), "vpn-settings");
    vpn.an = true;
    h.press(Qt::Key_Escape);
    h.waitForFrames();
    EXPECT_EQ(texte(u"zugaenge-vpn"_s), "VPN | Switched on");

    runterBis(u"zugaenge-liste-1"_s);
    h.press(Qt::Key_Select);
    h.waitForFrames();
    EXPECT_NE(qobject_cast<AccessSettingsScreen *>(Navigator::instance().top()), nullptr);
    EXPECT_EQ(AppSettings::instance().activePlaylistId, "a");
    h.press(Qt::Key_Escape);
    h.waitForFrames();
    EXPECT_EQ(h.focusLabel(), "zugaenge-liste-1");
    runterBis(u"zugaenge-editor"_s);
    h.press(Qt::Key_Select);
    h.waitForFrames();
    EXPECT_NE(qobject_cast<AccessSettingsScreen *>(Navigator::instance().top()), nullptr);
}

// The legal-playlists dialog shows the address as code and text; the browser button hands it to the system and
// leaves the dialog open, Close ends it.
TEST_F(GruppeZugaengeScreenTest, TheLegalPlaylistsDialogOpensTheAddressAndStays)
{
    zweiLinien();
    SupportService::instance().ungelesen().melden(2);
    oeffnen();
    h.hoverSweep();
    h.savePicture(u"access_group"_s);
    SupportService::instance().ungelesen().melden(0);

    runterBis(u"zugaenge-legal"_s);
    h.press(Qt::Key_Select);
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(dialog()->findChild<QLabel *>(u"legale-listen-adresse"_s)->text(), "https://github.com/iptv-org/iptv");
    EXPECT_EQ(dialog()->findChild<QWidget *>(u"legale-listen-qr"_s)->width(),
              LegaleListenDialog::kQrGroesse + 2 * LegaleListenDialog::kQrRand);
    EXPECT_EQ(h.focusLabel(), "legale-listen-schliessen");
    h.hoverSweep();
    h.savePicture(u"legal_playlists"_s);

    dialog()->findChild<QPushButton *>(u"legale-listen-browser"_s)->click();
    h.waitForFrames();
    EXPECT_EQ(browser.geoeffnet, QList<QUrl>{QUrl(u"https://github.com/iptv-org/iptv"_s)});
    ASSERT_NE(dialog(), nullptr);
    EXPECT_TRUE(dialog()->isVisible());

    h.press(Qt::Key_Select);
    ASSERT_TRUE(QTest::qWaitFor([this] { return dialog() == nullptr; }, 10'000));
    EXPECT_EQ(h.focusLabel(), "zugaenge-legal");
}

// The legal-playlists card's line below its title takes two lines; the wheel brings the card into view, and every
// card shows its lines whole, the last down to its descenders. "access_group_legal.png".
TEST_F(GruppeZugaengeScreenTest, TheLinesBelowTheTitlesShowWhole)
{
    zweiLinien();
    oeffnen();
    auto *flaeche = Navigator::instance().top()->findChild<QScrollArea *>();
    SettingsRow *legal = row(u"zugaenge-legal"_s);
    for (int i = 0;
         i < 10 && legal->mapTo(flaeche->viewport(), QPoint(0, legal->height())).y() > flaeche->viewport()->height();
         ++i)
        h.wheel(flaeche->viewport());
    ASSERT_EQ(hoechstensZeilen(legal->zeile(), textFont(TextStyle::body, legal->font()), legal->width() - 108, 2)
                  .count(u'\n'),
              1)
        << "two lines";
    for (SettingsRow *karte : Navigator::instance().top()->findChildren<SettingsRow *>()) {
        if (karte->isVisible() && !karte->zeile().isEmpty()) {
            EXPECT_TRUE(letzteZeileGanz(karte));
        }
    }
    h.savePicture(u"access_group_legal"_s);
}

class GruppeZugaengeTvTest : public GruppeZugaengeTest
{
public:
    GruppeZugaengeTvTest() : GruppeZugaengeTest(ScreenHarness::kTv) {}
};

// On a television the remote goes down to the legal-playlists card, whose line below its title takes two lines, and
// every card shows its lines whole. "access_group_legal_tv.png".
TEST_F(GruppeZugaengeTvTest, TheLinesBelowTheTitlesShowWhole)
{
    zweiLinien();
    oeffnen();
    runterBis(u"zugaenge-legal"_s);
    for (SettingsRow *karte : Navigator::instance().top()->findChildren<SettingsRow *>()) {
        if (karte->isVisible() && !karte->zeile().isEmpty()) {
            EXPECT_TRUE(letzteZeileGanz(karte));
        }
    }
    h.savePicture(u"access_group_legal_tv"_s);
}

// The remote reaches every card and row in order, from the box number at the top to the legal-playlists tile; its
// dialog has no browser button on the television.
TEST_F(GruppeZugaengeTvTest, TheRemoteReachesEveryCardAndTheDialog)
{
    zweiLinien();
    SupportService::instance().ungelesen().melden(2);
    // With its number the box card has no button of its own.
    FernConfigService::instance().boxNr.set(u"482913"_s);
    oeffnen();
    h.savePicture(u"access_group_tv"_s);
    QStringList besucht{h.focusLabel()};
    for (int i = 0; i < 8; ++i) {
        h.press(Qt::Key_Down);
        besucht << h.focusLabel();
    }
    EXPECT_EQ(besucht,
              (QStringList{"box-nr-karte", "zugaenge-tmdb", "zugaenge-vpn", "zugaenge-liste-0", "zugaenge-support-0",
                           "zugaenge-liste-1", "zugaenge-support-1", "zugaenge-editor", "zugaenge-legal"}));
    SupportService::instance().ungelesen().melden(0);

    h.press(Qt::Key_Select);
    h.waitForFrames();
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(dialog()->findChild<QPushButton *>(u"legale-listen-browser"_s), nullptr);
    EXPECT_EQ(h.focusLabel(), "legale-listen-schliessen");
    h.savePicture(u"legal_playlists_tv"_s);
    h.press(Qt::Key_Select);
    ASSERT_TRUE(QTest::qWaitFor([this] { return dialog() == nullptr; }, 10'000));
    EXPECT_EQ(h.focusLabel(), "zugaenge-legal");
    EXPECT_TRUE(browser.geoeffnet.isEmpty());

    // Back at the top the box-number card shows whole again.
    runterBis(u"box-nr-karte"_s, Qt::Key_Up);
    h.advanceMs(200);
    EXPECT_EQ(Navigator::instance().top()->findChild<QScrollArea *>()->verticalScrollBar()->value(), 0);
    FernConfigService::instance().boxNr.set(std::nullopt);
}

} // namespace
