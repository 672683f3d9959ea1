#include "core/config/app_settings.h"
#include "core/diagnostics/memory_janitor.h"
#include "core/epg/epg_repository.h"
#include "core/epg/epg_vorrat.h"
#include "core/metadata/new_items_tracker.h"
#include "core/metadata/variant_auswahl.h"
#include "core/metadata/variant_memory.h"
#include "core/player/wrapped_address_resolver.h"
#include "core/source/stalker_source.h"
#include "core/utils/detached_task.h"
#include "core/utils/quality_variants.h"
#include "core/xtream/adress_wahl.h"
#include "core/xtream/xtream_client.h"
#include "features/live/epg_guide_screen.h"
#include "features/live/live_channel_list.h"
#include "features/live/live_layout.h"
#include "features/live/live_player_screen.h"
#include "features/live/live_preview_view.h"
#include "features/live/live_screen.h"
#include "features/live/sport_guide_screen.h"
#include "features/live/varianten_index.h"
#include "features/shared/antwort_dialog.h"
#include "features/shared/category_sidebar.h"
#include "features/shared/load_error.h"
#include "features/shared/side_drawer.h"
#include "features/shared/start_ansicht.h"
#include "features/shared/tv_focus_registry.h"
#include "features/shared/tv_text_field.h"
#include "l10n/app_localizations.h"
#include "player/fake_player_engine.h"
#include "player/media_kit_player_controller.h"
#include "root/navigator.h"
#include "support/arabic_interface.h"
#include "support/case_names.h"
#include "support/fake_player_api.h"
#include "support/fake_player_controller.h"
#include "support/fake_profiles.h"
#include "support/fake_stalker_portal.h"
#include "support/gated_calls.h"
#include "support/held_worker_pool.h"
#include "support/screen_harness.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSemaphore>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace tolvek;
using namespace Qt::StringLiterals;

namespace {

using Kanaele = ProviderResult<QList<LiveChannel>>;
using Kategorien = ProviderResult<QList<VodCategory>>;
using Guide = ProviderResult<QList<EpgEntry>>;

LiveChannel screenKanal(qint64 id, const QString &name, const QString &kategorie)
{
    return LiveChannel({.streamId = id,
                        .name = name,
                        .url = u"http://127.0.0.1:9/%1"_s.arg(id),
                        .logo = std::nullopt,
                        .categoryId = kategorie});
}

class NeueSender final : public NewItemsTracker
{
public:
    QCoro::Task<> syncLive(QSet<qint64> ids, QString accountKey) override
    {
        gesehen = ids.size();
        konto = accountKey;
        co_return;
    }
    int neueSenderAnzahl() const override { return int(neu.size()); }
    bool istSenderNeu(qint64 streamId) const override { return neu.contains(streamId); }
    QSet<qint64> neu;
    qsizetype gesehen = -1;
    QString konto;
};

class Hausmeister final : public MemoryJanitor
{
public:
    void entlaste(QString grund, bool, bool) override { gruende << grund; }
    QStringList gruende;
};

// The provider: answers at once unless a test holds its channel requests.
struct Anbieter
{
    QList<LiveChannel> kanaele;
    QList<VodCategory> kategorien;
    std::optional<QString> kategorienFehler;
    bool halten = false;
    bool kategorienHalten = false;
    int anfragen = 0;
    test::GatedCalls<int, Kanaele> gehalten;
    test::GatedCalls<int, Kategorien> kategorienGehalten;

    LiveQuelle quelle()
    {
        return {[this]() -> QCoro::Task<Kanaele> {
                    ++anfragen;
                    return halten ? gehalten.fn()(anfragen) : sofort(Kanaele{kanaele});
                },
                [this]() -> QCoro::Task<Kategorien> {
                    if (kategorienFehler)
                        return sofort(Kategorien::failed(ProviderError{*kategorienFehler}));
                    if (kategorienHalten)
                        return kategorienGehalten.fn()(int(kategorienGehalten.asked.size()));
                    return sofort(Kategorien{kategorien});
                }};
    }
    template <typename T> static QCoro::Task<T> sofort(T wert) { co_return wert; }
};

// Holds a worker that asks for the measured height of one channel until it is opened; the interface thread is never
// held.
class GehalteneHoehen final : public MeasuredHeights
{
public:
    explicit GehalteneHoehen(qint64 gehalten) : m_gehalten(gehalten) {}
    std::optional<int> heightOf(qint64 streamId) const override
    {
        if (streamId == m_gehalten && QThread::currentThread() != QCoreApplication::instance()->thread()) {
            m_erreicht = true;
            m_tor.acquire();
            m_tor.release();
        }
        return std::nullopt;
    }
    bool erreicht() const { return m_erreicht; }
    void oeffnen() { m_tor.release(); }

private:
    qint64 m_gehalten;
    mutable QSemaphore m_tor;
    mutable std::atomic<bool> m_erreicht = false;
};

class LiveScreenTest : public ::testing::Test
{
protected:
    LiveScreenTest() = default;
    explicit LiveScreenTest(test::ScreenHarness::Tv tv) : h(tv) {}
    explicit LiveScreenTest(QSize fenster) : h(fenster) {}

    void SetUp() override
    {
        setLocalizationScope(h.window(), u"en"_s);
        // A player's first opening waits for the variant stores' files: loaded here, the tests see the opening itself.
        QCoro::waitFor(VariantMemory::instance().init());
        QCoro::waitFor(VariantAuswahl::instance().init());
        LiveScreenState::sitzung().clear();
        m_profiles.liste = {test::testProfil(u"Anna"_s)};
        m_profiles.aktiv = u"anna"_s;
        ProfileManager::install(&m_profiles);
        Seam<NewItemsTracker>::install(&m_tracker);
        MemoryJanitor::install(&m_janitor);
        AppSettings::instance().bundleChannels = true;
        AppSettings::instance().favoritenHinweisFuer.clear();
        AppSettings::instance().activePlaylistId = u"p2"_s;
        m_anbieter.kategorien = {
            {u"c1"_s, u"Nachrichten"_s, 3, false}, {u"c2"_s, u"Sport"_s, 3, false}, {u"xx"_s, u"XXX Adult"_s, 1, true}};
        m_anbieter.kanaele = {screenKanal(1, u"Das Erste HD"_s, u"c1"_s),
                              screenKanal(2, u"Das Erste SD"_s, u"c1"_s),
                              screenKanal(3, u"ZDF"_s, u"c1"_s),
                              screenKanal(4, u"Eurosport 1 FHD"_s, u"c2"_s),
                              screenKanal(5, u"Eurosport 1 HD"_s, u"c2"_s),
                              screenKanal(6, u"Sky Sport News"_s, u"c2"_s),
                              screenKanal(7, u"Night Club"_s, u"xx"_s)};
    }
    void TearDown() override
    {
        delete m_screen;
        m_anbieter.gehalten.answerOpen(Kanaele{});
        m_fetch.answerOpen(Guide{});
        // The store finishes the answered requests on its clock, which goes with the fixture.
        for (int i = 0; i < 50; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        ProfileManager::install(nullptr);
        Seam<NewItemsTracker>::install(nullptr);
        MemoryJanitor::install(nullptr);
        LiveScreenState::sitzung().clear();
        AppSettings::instance().favoritenHinweisFuer.clear();
        AppSettings::instance().activePlaylistId.clear();
        AppSettings::instance().xtreamHost.clear();
        AdressWahl::instance().uebernehmen({}, {});
    }

    // A fresh screen state, as the shell makes one after a change of revision; its lists from the fixture's provider
    // unless the test hands in others.
    LiveScreen *oeffnen(std::optional<LiveQuelle> quelle = std::nullopt)
    {
        delete m_screen;
        LivePreviewUmgebung vorschau;
        vorschau.controller = [this] {
            auto player = std::make_shared<test::FakePlayerController>();
            m_player = player.get();
            return player;
        };
        vorschau.imHintergrund = [] { return false; };
        m_screen = new LiveScreen(quelle ? std::move(*quelle) : m_anbieter.quelle(), m_epg, h.scheduler(),
                                  h.scheduler().clock, h.window(), std::move(vorschau));
        h.show(m_screen);
        h.waitForFrames();
        return m_screen;
    }
    LiveScreenState &state() { return *m_screen->state(); }
    QList<qint64> zeilen()
    {
        QList<qint64> ids;
        for (const LiveRow &row : state().rows())
            ids << row.channel.streamId();
        return ids;
    }
    void kind(const QStringList &erlaubt)
    {
        Profile p = test::testProfil(u"Kim"_s, {}, true);
        p.allowed.insert(u"live"_s, erlaubt);
        m_profiles.liste << p;
        m_profiles.aktiv = u"kim"_s;
    }

    // The screen over a provider on loopback whose channel list comes as `liste`, asked through the program's facade
    // with the time limits `fristen`. Returns when the first load has ended.
    void
    ueberDieFassadeOeffnen(QList<test::HttpTestServer::Reply> liste, XtreamTimeouts fristen = {},
                           const QByteArray &kategorien = R"([{"category_id": "c1", "category_name": "Nachrichten"}])")
    {
        ASSERT_TRUE(m_api.start());
        AdressWahl::instance().uebernehmen({m_api.baseUrl()}, {});
        AppSettings::instance().xtreamHost = m_api.baseUrl();
        m_api.answer(u"get_live_categories"_s, kategorien);
        m_api.answer(u"get_live_streams"_s, std::move(liste));
        XtreamConfig zugang;
        zugang.baseUrl = m_api.baseUrl();
        zugang.username = u"nutzer"_s;
        zugang.password = u"geheim"_s;
        zugang.alleAdressen = {m_api.baseUrl()};
        const auto facade = std::make_shared<XtreamClient>(
            zugang, [](int) -> QCoro::Task<void> { co_return; }, fristen);
        oeffnen(LiveQuelle{[facade] { return facade->getLiveStreams(); },
                           [facade] { return facade->getLiveCategories(); }});
        ASSERT_TRUE(QTest::qWaitFor([this] { return state().stand() != LiveScreenState::Stand::laedt; }, 20'000))
            << "the list still loads";
        h.waitForFrames();
    }
    // A provider on loopback whose channel list first comes a byte every 50 ms, a minute in all, so that the receive
    // time-out never strikes between its bytes, and then at once. The screen asks it through the facade, whose
    // deadline is short here: a twentieth of the trickle, yet far more than the list that comes at once takes on a
    // busy machine.
    void tropfenderAnbieterOeffnen()
    {
        QByteArray liste = R"([{"stream_id": 1, "name": "Das Erste HD", "category_id": "c1"},
                                {"stream_id": 3, "name": "ZDF", "category_id": "c1"}])";
        liste.append(1200 - liste.size(), ' ');
        ueberDieFassadeOeffnen(
            {test::HttpTestServer::Reply{.body = liste, .trickleMs = 50}, test::HttpTestServer::Reply{.body = liste}},
            XtreamTimeouts{5000, 5000, 3000});
    }
    // A provider whose channel and category names force their text the other way round, within the overrides
    // U+202E … U+202D and U+202E … U+202C.
    void markierteNamenOeffnen()
    {
        ueberDieFassadeOeffnen({test::HttpTestServer::Reply{.body = R"([
            {"stream_id": 1, "name": "\u202eKANAL1001\u202d", "category_id": "c1"},
            {"stream_id": 2, "name": "Das Erste HD", "category_id": "c1"}])"}},
                               {}, R"([{"category_id": "c1", "category_name": "\u202eNachrichten\u202c"}])");
    }
    // The marked names read in their order in the list's row and in the category column, "<bild>.png".
    void markierteNamenLesbar(const QString &bild)
    {
        ASSERT_EQ(state().stand(), LiveScreenState::Stand::geladen);
        EXPECT_EQ(zeilenText(1), u"KANAL1001"_s);
        const int kategorie = int(m_screen->sidebar()->rowKeys().indexOf(u"cat:c1"_s));
        ASSERT_GE(kategorie, 0);
        EXPECT_EQ(m_screen->sidebar()->list()->model()->index(kategorie, 0).data().toString(), u"Nachrichten"_s);
        h.savePicture(bild);
    }
    // What the list draws in its row of `streamId`.
    QString zeilenText(qint64 streamId)
    {
        const LiveChannelModel *model = m_screen->list()->channels();
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->row(row).channel.streamId() == streamId)
                return model->index(row, 0).data().toString();
        return QString();
    }
    // The page of a failed load: its explanation, the retry in the focus, and its picture.
    void fehlerSeite(const QString &erklaerung, const QString &bild)
    {
        ASSERT_EQ(state().stand(), LiveScreenState::Stand::fehler);
        const LoadError *fehler = m_screen->findChild<LoadError *>();
        ASSERT_TRUE(fehler && fehler->isVisible());
        EXPECT_EQ(fehler->findChild<QLabel *>(u"load-error-erklaerung"_s)->text(), erklaerung);
        EXPECT_EQ(fehler->findChild<QPushButton *>(u"load-error-retry"_s)->text(), u"Try again"_s);
        EXPECT_EQ(h.focusLabel(), u"load-error-retry"_s);
        h.savePicture(bild);
    }
    // A channel list answered by the object panels send for a disabled or expired account, then by the list.
    void inaktiverZugangOeffnen()
    {
        const QByteArray liste = R"([{"stream_id": 1, "name": "Das Erste HD", "category_id": "c1"},
                                     {"stream_id": 3, "name": "ZDF", "category_id": "c1"}])";
        ueberDieFassadeOeffnen({test::HttpTestServer::Reply{.body = R"({"user_info":{"auth":0,"status":"Disabled"}})"},
                                test::HttpTestServer::Reply{.body = liste}});
        fehlerSeite(L::of(m_screen).ladeFehlerZugangInaktiv(),
                    h.isTv() ? u"live_zugang_inaktiv_tv"_s : u"live_zugang_inaktiv"_s);
    }
    // The error of the trickled list: at the deadline, with the retry in the focus, the list asked for once.
    void fehlerDerFrist(const QString &bild)
    {
        ASSERT_EQ(state().stand(), LiveScreenState::Stand::fehler);
        const LoadError *fehler = m_screen->findChild<LoadError *>();
        ASSERT_TRUE(fehler && fehler->isVisible());
        EXPECT_EQ(fehler->findChild<QLabel *>(u"load-error-details-text"_s)->text(), u"Frist von 3000 ms abgelaufen"_s);
        EXPECT_EQ(fehler->findChild<QPushButton *>(u"load-error-retry"_s)->text(), u"Try again"_s);
        EXPECT_EQ(h.focusLabel(), u"load-error-retry"_s);
        EXPECT_EQ(m_api.actions().count(u"get_live_streams"_s), 1) << "a deadline is no failed connection to repeat";
        h.savePicture(bild);
    }
    void nachDemNeuversuchGeladen()
    {
        ASSERT_TRUE(QTest::qWaitFor([this] { return state().stand() != LiveScreenState::Stand::laedt; }, 20'000));
        EXPECT_EQ(state().stand(), LiveScreenState::Stand::geladen);
        EXPECT_EQ(zeilen(), (QList<qint64>{1, 3}));
    }

    // The question after a playlist switch, while it is open.
    AntwortDialog *frage() { return h.window()->findChild<AntwortDialog *>(u"fav-wechsel"_s); }
    QWidget *vorschauBox() { return m_screen->vorschau()->parentWidget(); }
    // Moves through the category column until the row labelled `ziel` has the focus.
    void zurZeile(int taste, const QString &ziel)
    {
        for (int i = 0; i < 12 && h.focusLabel() != ziel; ++i) {
            h.press(taste);
            h.advanceMs(200);
        }
        ASSERT_EQ(h.focusLabel(), ziel);
    }
    // A left-button drag on the screen from `von` to `nach`, as a finger or a mouse makes it.
    void wischen(QPoint von, QPoint nach)
    {
        QWidget *ziel = m_screen->childAt(von);
        ASSERT_TRUE(ziel);
        const auto senden = [](QWidget *w, QEvent::Type typ, QPoint global, Qt::MouseButton knopf,
                               Qt::MouseButtons gedrueckt) {
            QMouseEvent e(typ, w->mapFromGlobal(global), w->mapFromGlobal(global), global, knopf, gedrueckt,
                          Qt::NoModifier);
            QApplication::sendEvent(w, &e);
        };
        const QPoint start = m_screen->mapToGlobal(von);
        const QPoint ende = m_screen->mapToGlobal(nach);
        senden(ziel, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
        senden(ziel, QEvent::MouseMove, (start + ende) / 2, Qt::NoButton, Qt::LeftButton);
        senden(ziel, QEvent::MouseMove, ende, Qt::NoButton, Qt::LeftButton);
        senden(ziel, QEvent::MouseButtonRelease, ende, Qt::LeftButton, Qt::NoButton);
        h.waitForFrames();
    }

    test::ScreenHarness h;
    test::FakePlayerController *m_player = nullptr;
    Observable<int> m_revision{0};
    EpgVorrat m_vorrat{&h.scheduler().clock, &h.scheduler()};
    test::GatedCalls<qint64, Guide> m_fetch;
    EpgRepository m_epg{m_vorrat, m_revision, &h.scheduler().clock, m_fetch.fn()};
    test::FakeProfiles m_profiles;
    NeueSender m_tracker;
    Hausmeister m_janitor;
    Anbieter m_anbieter;
    test::FakePlayerApi m_api;
    QPointer<LiveScreen> m_screen;
};

TEST_F(LiveScreenTest, TheFirstStartOpensTheFirstCategoryWithNewChannelsAtTheTopOfTheColumn)
{
    m_tracker.neu = {6};
    h.useAppTheme();
    oeffnen();
    ASSERT_EQ(state().stand(), LiveScreenState::Stand::geladen);
    EXPECT_EQ(state().kategorie(), u"c1"_s) << "not the new channels, not all";
    EXPECT_FALSE(state().favArt());
    EXPECT_EQ(zeilen(), (QList<qint64>{1, 3})) << "one row per bundle";
    EXPECT_EQ(m_screen->countLine()->text(), u"2 of 7 channels"_s);
    const QStringList keys = m_screen->sidebar()->rowKeys();
    EXPECT_EQ(keys.mid(keys.indexOf(u"alle"_s) + 1, 2), (QStringList{u"cat:__neu__"_s, u"cat:c1"_s}));
    EXPECT_TRUE(keys.contains(u"fav18"_s));
    EXPECT_EQ(m_tracker.gesehen, 7);
    EXPECT_EQ(m_tracker.konto, AppSettings::instance().xtreamHost + u"|"_s);

    ASSERT_TRUE(TvFocusRegistry::enterContentArea(u"live"_s));
    EXPECT_EQ(h.focusLabel(), u"1"_s);
    h.press(Qt::Key_Right);
    EXPECT_EQ(h.focusLabel(), u"live-stern"_s);
    h.press(Qt::Key_Left);
    h.press(Qt::Key_Up);
    EXPECT_EQ(h.focusLabel(), u"live-suche"_s) << "up from the top row leaves the list for the search field";
    h.press(Qt::Key_Up);
    EXPECT_EQ(h.focusLabel(), u"live-appbar"_s);
    ASSERT_TRUE(TvFocusRegistry::enterContentArea(u"live"_s));
    h.press(Qt::Key_Up);
    h.press(Qt::Key_Down);
    EXPECT_EQ(h.focusLabel(), u"1"_s) << "down from the search field into the list";
    h.press(Qt::Key_Down);
    EXPECT_EQ(h.focusLabel(), u"3"_s);
}

TEST_F(LiveScreenTest, WithFavouritesTheFavouritesViewOpensOverTheFirstCategory)
{
    m_profiles.toggleFavorite(5);
    m_profiles.toggleFavorite(7);
    oeffnen();
    EXPECT_EQ(state().favArt(), FavArt::normal);
    EXPECT_EQ(state().kategorie(), u"c1"_s) << "remembered underneath";
    EXPECT_EQ(zeilen(), (QList<qint64>{4})) << "the bundle of a favourite variant, shown by its best one";
    EXPECT_EQ(state().favoritenAnzahl(FavArt::normal), 1);
    EXPECT_EQ(state().favoritenAnzahl(FavArt::ab18), 1) << "an adult favourite counts only there";
}

TEST_F(LiveScreenTest, AKidsProfileWithoutAllowedCategoriesSeesTheHintAndNoAdultRows)
{
    m_tracker.neu = {6};
    kind({});
    oeffnen();
    EXPECT_TRUE(state().rows().isEmpty());
    EXPECT_EQ(m_screen->message()->text(), LEn().liveNoCategoriesAllowed());
    EXPECT_TRUE(m_screen->message()->isVisible());
    const QStringList keys = m_screen->sidebar()->rowKeys();
    EXPECT_FALSE(keys.contains(u"fav18"_s));
    EXPECT_FALSE(keys.contains(u"cat:__neu__"_s));
    EXPECT_EQ(m_screen->countLine()->text(), u"0 of 7 channels"_s);
}

TEST_F(LiveScreenTest, ALongListIsIndexedWhileItIsShownSoThatItsPlayerStartsAtOnce)
{
    for (qint64 id = 8; id <= VariantenIndex::kSofortBis * 2; ++id)
        m_anbieter.kanaele << screenKanal(id, u"Sender %1 HD"_s.arg(id), u"c2"_s);
    oeffnen();
    ASSERT_TRUE(QTest::qWaitFor([this] { return state().stand() == LiveScreenState::Stand::geladen; }, 30'000));
    ASSERT_EQ(state().allChannels().size(), VariantenIndex::kSofortBis * 2);
    // The index is made on a worker for the grouping (in bundle mode) or once the list is shown, and kept for the
    // player; its end comes back through the event loop. Nobody asks for it meanwhile.
    const QList<LiveChannel> anDenPlayer = state().allChannels();
    ASSERT_TRUE(QTest::qWaitFor([&anDenPlayer] { return VariantenIndex::bekannt(anDenPlayer) != nullptr; }, 30'000))
        << "the shown list is indexed without a player asking";
    QCoro::Task<std::shared_ptr<const VariantenIndex>> index = VariantenIndex::fuer(anDenPlayer);
    ASSERT_TRUE(index.isReady()) << "the player would wait for the whole list to be indexed";
    EXPECT_EQ(QCoro::waitFor(std::move(index))->mitSchluessel(QualityVariants::baseKey(u"Das Erste"_s)).size(), 2);
}

// The provider gate sends the categories' request a while after the channels': a long list's variants index is
// made in that time, not after it.
TEST_F(LiveScreenTest, ALongListIsIndexedWhileItsCategoriesAreStillOnTheirWay)
{
    for (qint64 id = 8; id <= VariantenIndex::kSofortBis * 2; ++id)
        m_anbieter.kanaele << screenKanal(id, u"Sender %1 HD"_s.arg(id), u"c2"_s);
    m_anbieter.kategorienHalten = true;
    LiveScreenState state(m_anbieter.quelle());
    startDetached(state.load(u"New"_s));
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            return m_anbieter.kategorienGehalten.asked.size() == 1 &&
                   VariantenIndex::bekannt(m_anbieter.kanaele) != nullptr;
        },
        30'000))
        << "the channels are indexed before the categories come";
    EXPECT_EQ(state.stand(), LiveScreenState::Stand::laedt);

    m_anbieter.kategorienGehalten.answer(0, Kategorien{m_anbieter.kategorien});
    ASSERT_TRUE(QTest::qWaitFor([&state] { return state.stand() == LiveScreenState::Stand::geladen; }, 60'000));
    EXPECT_EQ(state.allChannels().size(), VariantenIndex::kSofortBis * 2);
    state.setCategory(u"c2"_s);
    LiveRows aufDerStelle;
    aufDerStelle.neu(state.allChannels());
    LiveFilter sport;
    sport.kategorie = u"c2"_s;
    EXPECT_EQ(state.rows().size(), aufDerStelle.rows(sport, true).size()) << "grouped as on the interface thread";
    EXPECT_EQ(state.rows()[0].bundle->variants.size(), 2) << "Eurosport's two variants in one row";
}

TEST_F(LiveScreenTest, ALongListIsGroupedOnAWorkerWhileTheScreenShowsThatItLoads)
{
    // "Sender n SD" and "Sender n HD" pairs in the sports category.
    for (qint64 id = 8; id <= VariantenIndex::kSofortBis * 2; ++id)
        m_anbieter.kanaele << screenKanal(id, u"Sender %1 %2"_s.arg(id / 2).arg(id % 2 ? u"HD"_s : u"SD"_s), u"c2"_s);
    // The state without its screen: painting uses the worker pool too.
    LiveScreenState state(m_anbieter.quelle());
    std::optional<test::HeldWorkerPool> held(std::in_place);
    startDetached(state.load(u"New"_s));
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    EXPECT_EQ(state.stand(), LiveScreenState::Stand::laedt) << "the grouping waits for its worker";
    EXPECT_TRUE(state.rows().isEmpty());
    EXPECT_EQ(m_tracker.gesehen, -1) << "the id set for the new channels is made on a worker too";
    held.reset();
    ASSERT_TRUE(QTest::qWaitFor([&state] { return state.stand() == LiveScreenState::Stand::geladen; }, 60'000));
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_tracker.gesehen == m_anbieter.kanaele.size(); }, 60'000));
    state.setCategory(u"c2"_s);
    const LiveRowList &rows = state.rows();
    LiveRows aufDerStelle;
    aufDerStelle.neu(state.allChannels());
    LiveFilter sport;
    sport.kategorie = u"c2"_s;
    const LiveRowList erwartet = aufDerStelle.rows(sport, true);
    ASSERT_EQ(rows.size(), erwartet.size());
    EXPECT_TRUE(std::equal(rows.cbegin(), rows.cend(), erwartet.cbegin(), [](const LiveRow &a, const LiveRow &b) {
        return a.bundle->variants.size() == b.bundle->variants.size() && a.channel.streamId() == b.channel.streamId();
    })) << "the same bundles as grouped on the interface thread";
    EXPECT_EQ(rows[2].channel.name(), u"Sender 4 HD"_s) << "the HD variant stands for its channel";
    EXPECT_EQ(rows[2].bundle->variants.size(), 2);
}

// A long list's first view of a category is grouped ahead of the whole list, and so is another category chosen
// meanwhile; the all-channels view waits for the whole grouping, whose rows are those made at once.
TEST_F(LiveScreenTest, ALongListShowsACategoryBeforeTheWholeListIsGrouped)
{
    // "Sender n HD" in the news beside "Sender n SD" in the sports category: one bundle each pair.
    for (qint64 id = 8; id <= 6'000; ++id)
        m_anbieter.kanaele << screenKanal(id, u"Sender %1 %2"_s.arg(id / 2).arg(id % 2 ? u"HD"_s : u"SD"_s),
                                          id % 2 ? u"c1"_s : u"c2"_s);
    // The whole grouping asks for the height of every channel, a category's own only for its bundles' channels: it
    // is held at the adult channel, which neither category's bundles hold.
    GehalteneHoehen hoehen(7);
    MeasuredHeights::install(&hoehen);
    QThreadPool *pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    pool->setMaxThreadCount(std::max(threads, 4));
    const auto zurueck = qScopeGuard([&] {
        hoehen.oeffnen();
        pool->waitForDone();
        MeasuredHeights::install(nullptr);
        pool->setMaxThreadCount(threads);
    });
    const auto ids = [](const LiveRowList &rows) {
        QList<std::pair<qint64, qsizetype>> out;
        for (qsizetype i = 0; i < rows.size(); ++i)
            out.append({rows[i].channel.streamId(), rows[i].bundle ? rows[i].bundle->variants.size() : 0});
        return out;
    };
    LiveRows aufDerStelle;
    aufDerStelle.neu(m_anbieter.kanaele);
    const auto erwartet = [&](std::optional<QString> kategorie) {
        LiveFilter f;
        f.kategorie = std::move(kategorie);
        f.adultCategoryIds = {u"xx"_s};
        return ids(aufDerStelle.rows(f, true));
    };

    LiveScreenState state(m_anbieter.quelle());
    startDetached(state.load(u"New"_s));
    ASSERT_TRUE(QTest::qWaitFor([&state] { return state.stand() == LiveScreenState::Stand::geladen; }, 60'000));
    ASSERT_TRUE(QTest::qWaitFor([&hoehen] { return hoehen.erreicht(); }, 60'000));
    ASSERT_EQ(state.kategorie(), u"c1"_s);
    EXPECT_EQ(ids(state.rows()), erwartet(u"c1"_s)) << "the first view while the whole list is being grouped";
    EXPECT_EQ(state.rows()[2].bundle->variants.size(), 2) << "\"Sender 4\" with its variant from the other category";

    state.setCategory(u"c2"_s);
    ASSERT_TRUE(QTest::qWaitFor([&state] { return !state.zeilenUnterwegs(); }, 60'000));
    EXPECT_EQ(ids(state.rows()), erwartet(u"c2"_s)) << "another category, grouped ahead as well";

    state.setCategory(std::nullopt);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    EXPECT_TRUE(state.zeilenUnterwegs()) << "all channels wait for the whole grouping";
    EXPECT_EQ(ids(state.rows()), erwartet(u"c2"_s)) << "the rows shown stay meanwhile";

    hoehen.oeffnen();
    ASSERT_TRUE(QTest::qWaitFor([&state] { return !state.zeilenUnterwegs(); }, 60'000));
    EXPECT_EQ(ids(state.rows()), erwartet(std::nullopt));
    state.setCategory(u"c1"_s);
    ASSERT_TRUE(QTest::qWaitFor([&state] { return !state.zeilenUnterwegs(); }, 60'000));
    EXPECT_EQ(ids(state.rows()), erwartet(u"c1"_s)) << "and from the whole grouping the same rows as made ahead";

    // On a pool of one thread (a TV box) the first view's work is queued before the whole grouping's.
    GehalteneHoehen einzeln(7);
    MeasuredHeights::install(&einzeln);
    pool->setMaxThreadCount(1);
    const auto frei = qScopeGuard([&] {
        einzeln.oeffnen();
        pool->waitForDone();
    });
    LiveScreenState zweiter(m_anbieter.quelle());
    startDetached(zweiter.load(u"New"_s));
    ASSERT_TRUE(QTest::qWaitFor([&zweiter] { return zweiter.stand() == LiveScreenState::Stand::geladen; }, 60'000));
    ASSERT_TRUE(QTest::qWaitFor([&einzeln] { return einzeln.erreicht(); }, 60'000));
    EXPECT_EQ(ids(zweiter.rows()), erwartet(u"c1"_s));
}

// A long list's views are made on a worker: the rows shown stay until the new ones come, a query typed on and a
// category chosen meanwhile leave only the last change's answer, and a state gone meanwhile takes none.
TEST_F(LiveScreenTest, ALongListsViewsAreMadeOnAWorkerAndOnlyTheLastChangesRowsAreTaken)
{
    for (qint64 id = 8; id <= 6'000; ++id)
        m_anbieter.kanaele << screenKanal(id, u"Sender %1 %2"_s.arg(id / 2).arg(id % 2 ? u"HD"_s : u"SD"_s),
                                          id % 3 ? u"c2"_s : u"c1"_s);
    auto state = std::make_unique<LiveScreenState>(m_anbieter.quelle());
    startDetached(state->load(u"New"_s));
    ASSERT_TRUE(QTest::qWaitFor([&state] { return state->stand() == LiveScreenState::Stand::geladen; }, 60'000));
    EXPECT_FALSE(state->rows().isEmpty()) << "a load is done with its first rows";
    const auto ids = [](const LiveRowList &rows) {
        QList<qint64> out;
        for (const LiveRow &row : rows)
            out << row.channel.streamId();
        return out;
    };
    const QList<qint64> vorher = ids(state->rows());
    QList<QList<qint64>> gezeigt;
    QObject::connect(state.get(), &LiveScreenState::geaendert, state.get(), [&] { gezeigt << ids(state->rows()); });
    std::optional<test::HeldWorkerPool> held(std::in_place);
    state->setQuery(u"sender 1"_s);
    state->setCategory(u"c1"_s);
    state->setQuery(u"sender 11"_s);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    EXPECT_TRUE(state->zeilenUnterwegs());
    EXPECT_EQ(ids(state->rows()), vorher) << "the rows shown stay meanwhile";
    held.reset();
    ASSERT_TRUE(QTest::qWaitFor([&state] { return !state->zeilenUnterwegs(); }, 60'000));
    LiveRows aufDerStelle;
    aufDerStelle.neu(state->allChannels());
    LiveFilter f;
    f.kategorie = u"c1"_s;
    f.query = u"sender 11"_s;
    const QList<qint64> erwartet = ids(aufDerStelle.rows(f, true));
    ASSERT_FALSE(erwartet.isEmpty());
    EXPECT_EQ(ids(state->rows()), erwartet) << "as made on the interface thread";
    gezeigt.removeAll(vorher);
    EXPECT_EQ(gezeigt, QList<QList<qint64>>{erwartet}) << "no earlier change's rows were shown";

    held.emplace();
    state->setCategory(u"c2"_s);
    state.reset();
    held.reset();
    QThreadPool::globalInstance()->waitForDone();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

TEST_F(LiveScreenTest, TheViewMemoryLastsForTheProcessOnly)
{
    m_tracker.neu = {6};
    oeffnen();
    state().setCategory(kNeueSenderId);
    oeffnen();
    EXPECT_EQ(state().kategorie(), kNeueSenderId) << "a new screen state restores it";
    EXPECT_EQ(zeilen(), (QList<qint64>{6}));
    LiveScreenState::sitzung().clear();
    oeffnen();
    EXPECT_EQ(state().kategorie(), u"c1"_s) << "after a restart the first other category";

    state().setCategory(std::nullopt);
    EXPECT_EQ(m_profiles.lastCategoryFor(u"live"_s), std::nullopt) << "all is stored empty";
    LiveScreenState::sitzung().clear();
    oeffnen();
    EXPECT_EQ(state().kategorie(), u"c1"_s);

    state().setCategory(u"c2"_s);
    state().waehleFavoriten(FavArt::ab18);
    oeffnen();
    EXPECT_EQ(state().favArt(), FavArt::ab18);
    EXPECT_EQ(state().kategorie(), u"c2"_s);
    EXPECT_EQ(m_janitor.gruende, (QStringList(3, u"Kategoriewechsel Live-TV"_s)));

    // The same memory under a kids profile's key: its adult view is never restored.
    kind({u"c1"_s, u"c2"_s});
    LiveScreenState::sitzung().insert(LiveScreenState::sitzungsSchluessel(), {FavArt::ab18, u"c2"_s});
    oeffnen();
    EXPECT_FALSE(state().favArt());
    EXPECT_EQ(state().kategorie(), u"c2"_s) << "the start view: the last category";
}

TEST_F(LiveScreenTest, AFailedLoadShowsTheErrorAndItsRetryLoads)
{
    m_anbieter.kategorienFehler = u"Kategorien konnten nicht geladen werden (get_live_categories)."_s;
    oeffnen();
    EXPECT_EQ(state().stand(), LiveScreenState::Stand::fehler);
    const QPointer<LoadError> fehler = m_screen->findChild<LoadError *>();
    ASSERT_TRUE(fehler);
    EXPECT_TRUE(fehler->isVisible());
    EXPECT_EQ(h.focusLabel(), u"load-error-retry"_s);
    // A rebuild while the failure stands keeps its view, its one log line and the retry's focus.
    emit state().geaendert();
    h.waitForFrames();
    EXPECT_TRUE(fehler && fehler->isVisible());
    EXPECT_EQ(h.logLines().filter(u"LADEFEHLER"_s).size(), 1);
    EXPECT_EQ(h.focusLabel(), u"load-error-retry"_s);
    m_anbieter.kategorienFehler.reset();
    h.press(Qt::Key_Select);
    EXPECT_EQ(state().stand(), LiveScreenState::Stand::geladen);
    EXPECT_EQ(m_anbieter.anfragen, 2);
    EXPECT_EQ(state().kategorie(), u"c1"_s);
}

TEST_F(LiveScreenTest, AProviderThatTricklesItsListEndsInTheErrorAtTheDeadlineAndTheClickedRetryLoads)
{
    h.useAppTheme();
    tropfenderAnbieterOeffnen();
    fehlerDerFrist(u"live_tropfender_anbieter"_s);
    QTest::mouseClick(m_screen->findChild<QPushButton *>(u"load-error-retry"_s), Qt::LeftButton);
    nachDemNeuversuchGeladen();
}

// A channel named between U+202E and U+202D read "1001LANAK": its name and its category's read as written.
TEST_F(LiveScreenTest, NamesBetweenDirectionOverridesReadInTheirOrder)
{
    h.useAppTheme();
    markierteNamenOeffnen();
    markierteNamenLesbar(u"live_marked_names"_s);
}

// One name among 200 that a panel writes in Latin-1 costs neither its channel nor the others, and reads as meant.
TEST_F(LiveScreenTest, AChannelNameInLatin1KeepsEveryChannelAndReadsAsMeant)
{
    QByteArray liste = "[";
    for (int id = 1; id <= 200; ++id) {
        const QByteArray name = id == 100 ? QByteArray("Caf\xE9 M\xFC"
                                                       "nchen")
                                          : "Sender " + QByteArray::number(id);
        liste += QByteArray(id > 1 ? "," : "") + R"({"stream_id":)" + QByteArray::number(id) + R"(,"name":")" + name +
                 R"(","category_id":"c1"})";
    }
    ueberDieFassadeOeffnen({test::HttpTestServer::Reply{.body = liste + "]"}});
    ASSERT_EQ(state().stand(), LiveScreenState::Stand::geladen);
    const QList<qint64> ids = zeilen();
    ASSERT_EQ(ids.size(), 200);
    EXPECT_EQ(state().rows().at(ids.indexOf(100)).channel.name(), u"Café München"_s);
}

// The object a panel sends for a disabled or expired account is no empty catalogue: the page says the account is
// not active, and its retry loads the list once the provider sends it.
TEST_F(LiveScreenTest, AnObjectForTheChannelListSaysTheAccountIsNotActiveAndTheClickedRetryLoads)
{
    h.useAppTheme();
    ASSERT_NO_FATAL_FAILURE(inaktiverZugangOeffnen());
    QTest::mouseClick(m_screen->findChild<QPushButton *>(u"load-error-retry"_s), Qt::LeftButton);
    nachDemNeuversuchGeladen();
}

// A reply that breaks off in its body had an answer: the page says the connection broke off while loading.
TEST_F(LiveScreenTest, AChannelListThatBreaksOffInItsBodySaysTheConnectionBrokeOff)
{
    h.useAppTheme();
    const QByteArray liste = R"([{"stream_id": 1, "name": "Das Erste HD", "category_id": "c1"},
                                 {"stream_id": 3, "name": "ZDF", "category_id": "c1"}])";
    ueberDieFassadeOeffnen({test::HttpTestServer::Reply{.body = liste, .closeAfterBytes = 40}});
    fehlerSeite(L::of(m_screen).ladeFehlerAbgerissen(), u"live_abgerissen"_s);
}

// A channel list announced at 3 GiB, of which 64 KiB come before the provider stalls: the page says it is too large
// once the headers are there, while the stall still stands and long before the silence limit, instead of turning the
// spinner until then.
TEST_F(LiveScreenTest, AChannelListAnnouncedOverTheCapIsTooLargeWhileTheProviderStalls)
{
    h.useAppTheme();
    test::FakeScheduler stillstand;
    m_api.server().setScheduler(stillstand);
    ueberDieFassadeOeffnen({test::HttpTestServer::Reply{.body = QByteArray(64 * 1024, ' '),
                                                        .headers = {{"Content-Length", "3221225472"}},
                                                        .pieces = {{.afterMs = 60'000, .bytes = "]"}}}});
    fehlerSeite(HttpFehler::kZuGross, u"live_zu_gross"_s);
    EXPECT_EQ(stillstand.pendingCount(), 1) << "the stall never ended";
}

TEST_F(LiveScreenTest, AReloadKeepsCategoryViewAndQueryAndTypingStopsThePreview)
{
    oeffnen();
    state().setCategory(u"c2"_s);
    m_profiles.toggleFavorite(4);
    state().waehleFavoriten(FavArt::normal);
    state().setVorschau(m_anbieter.kanaele[3], m_anbieter.kanaele[4], true);
    m_screen->findChild<TvTextField *>()->editor()->setText(u" euro "_s);
    EXPECT_FALSE(state().vorschauAktiv()) << "the search stops the preview";
    EXPECT_EQ(state().query(), u"euro"_s);
    state().reload();
    EXPECT_EQ(m_anbieter.anfragen, 2);
    EXPECT_EQ(state().kategorie(), u"c2"_s);
    EXPECT_EQ(state().favArt(), FavArt::normal);
    EXPECT_EQ(state().query(), u"euro"_s);
    EXPECT_EQ(zeilen(), (QList<qint64>{4}));
}

TEST_F(LiveScreenTest, TheScreenDeletedWhileItsLoadAwaitsChangesNothing)
{
    m_anbieter.halten = true;
    oeffnen();
    EXPECT_EQ(state().stand(), LiveScreenState::Stand::laedt);
    delete m_screen;
    m_anbieter.gehalten.answer(0, Kanaele{m_anbieter.kanaele});
    h.waitForFrames();
    EXPECT_TRUE(LiveScreenState::sitzung().isEmpty());
    EXPECT_EQ(m_tracker.gesehen, -1);
}

TEST_F(LiveScreenTest, TheGuidesOpenAsPagesOfTheirOwn)
{
    // The pages are only looked at, never shown: a shown sport guide would ask the maker's server.
    auto *stapel = new QStackedWidget(h.window());
    stapel->hide();
    Navigator::instance().attach(stapel);
    m_anbieter.halten = true;
    oeffnen();
    QCoro::Task<> sport = state().openSport();
    EXPECT_EQ(Navigator::instance().depth(), 0) << "the sport guide waits for the load";
    m_anbieter.gehalten.answer(0, Kanaele{m_anbieter.kanaele});
    h.waitForFrames();
    auto *seite = qobject_cast<SportGuideScreen *>(Navigator::instance().top());
    ASSERT_TRUE(seite);
    EXPECT_EQ(seite->channels().size(), 7);

    QCoro::Task<> guideOffen = state().openGuide();
    auto *guide = qobject_cast<EpgGuideScreen *>(Navigator::instance().top());
    ASSERT_TRUE(guide);
    EXPECT_EQ(guide->channels().size(), 2) << "the shown rows";
    delete stapel;
}

TEST(LiveLayoutTest, TheClassFollowsTheFullScreenSize)
{
    struct Fall
    {
        QSizeF schirm;
        LiveLayout erwartet;
    };
    const Fall faelle[] = {
        {{900, 500}, LiveLayout::breit},     {{1280, 720}, LiveLayout::breit},   {{960, 540}, LiveLayout::breit},
        {{899, 1000}, LiveLayout::hochkant}, {{600, 601}, LiveLayout::hochkant}, {{600, 600}, LiveLayout::schmal},
        {{599, 1000}, LiveLayout::schmal},   {{899, 800}, LiveLayout::schmal},
    };
    for (const Fall &f : faelle)
        EXPECT_EQ(liveLayoutFuer(f.schirm), f.erwartet) << f.schirm.width() << " x " << f.schirm.height();
}

TEST_F(LiveScreenTest, AResizeDecidesTheLayoutAgainAndANarrowScreenStopsThePreview)
{
    oeffnen();
    state().setVorschau(m_anbieter.kanaele[0], m_anbieter.kanaele[1], true);
    ASSERT_EQ(m_screen->layoutClass(), LiveLayout::breit);
    const QWidget *box = vorschauBox();
    const QWidget *inhalt = box->parentWidget();
    EXPECT_EQ(box->x(), std::clamp(inhalt->width() / 3, 320, 520) + 1) << "the list column, then the divider";
    EXPECT_EQ(box->x() + box->width(), inhalt->width());
    EXPECT_DOUBLE_EQ(m_screen->vorschau()->videoFraction(), 0.5);
    EXPECT_EQ(m_screen->vorschau()->pane().channel()->streamId(), 1);
    EXPECT_EQ(m_screen->vorschau()->pane().active(), true);

    h.window()->resize(899, 1000);
    h.waitForFrames();
    EXPECT_EQ(m_screen->layoutClass(), LiveLayout::hochkant);
    EXPECT_EQ(box->geometry(), QRect(0, 0, inhalt->width(), qRound(inhalt->height() * 0.55)));
    EXPECT_DOUBLE_EQ(m_screen->vorschau()->videoFraction(), 0.7);

    h.window()->resize(599, 1000);
    h.waitForFrames();
    EXPECT_EQ(m_screen->layoutClass(), LiveLayout::schmal);
    EXPECT_FALSE(box->isVisible());
    EXPECT_FALSE(m_screen->vorschau()->pane().active()) << "no pane, no playback";

    h.window()->resize(900, 500);
    h.waitForFrames();
    EXPECT_EQ(m_screen->layoutClass(), LiveLayout::breit);
    EXPECT_EQ(box->x(), 320 + 1) << "the list column is at least 320 wide";
    EXPECT_TRUE(m_screen->vorschau()->pane().active());
}

TEST_F(LiveScreenTest, InPointerModeTheColumnLivesInADrawerThatEveryActionCloses)
{
    m_anbieter.halten = true;
    h.useAppTheme();
    oeffnen();
    SideDrawer *drawer = m_screen->schublade();
    ASSERT_TRUE(drawer);
    EXPECT_FALSE(m_screen->sidebar()->isVisible());

    // Only a swipe that starts within 60 pixels of the left edge opens it, also while the list loads.
    const int y = m_screen->height() / 2;
    wischen({61, y}, {260, y});
    EXPECT_FALSE(drawer->isOpen());
    wischen({59, y}, {260, y});
    ASSERT_TRUE(drawer->isOpen());
    EXPECT_TRUE(m_screen->sidebar()->isVisible());
    EXPECT_FALSE(m_screen->sidebar()->rowKeys().contains(u"cat:c1"_s)) << "no categories yet";
    h.press(Qt::Key_Escape);
    EXPECT_FALSE(drawer->isOpen());

    m_anbieter.gehalten.answer(0, Kanaele{m_anbieter.kanaele});
    h.waitForFrames();
    auto *menue = m_screen->findChild<QPushButton *>(u"live-menue"_s);
    ASSERT_TRUE(menue);
    QTest::mouseClick(menue, Qt::LeftButton);
    h.waitForFrames();
    ASSERT_TRUE(drawer->isOpen());
    const QStringList keys = m_screen->sidebar()->rowKeys();
    ASSERT_TRUE(keys.contains(u"cat:c2"_s));
    h.hoverSweep();
    h.savePicture(u"live_screen_drawer"_s);

    // Down to the row of the second category, then OK: the category changes and the drawer closes.
    EXPECT_EQ(h.focusLabel(), u"cat-guide"_s) << "the drawer takes the focus";
    zurZeile(Qt::Key_Down, u"cat-cat:c2"_s);
    h.press(Qt::Key_Select);
    EXPECT_EQ(state().kategorie(), u"c2"_s);
    EXPECT_FALSE(drawer->isOpen());

    QTest::mouseClick(menue, Qt::LeftButton);
    h.waitForFrames();
    m_profiles.toggleFavorite(4);
    zurZeile(Qt::Key_Down, u"cat-fav"_s);
    h.press(Qt::Key_Select);
    EXPECT_EQ(state().favArt(), FavArt::normal);
    EXPECT_FALSE(drawer->isOpen());
}

TEST_F(LiveScreenTest, AWidePointerScreenPreviewsThePickedChannelBesideTheList)
{
    h.useAppTheme();
    oeffnen();
    state().setVorschau(m_anbieter.kanaele[0], m_anbieter.kanaele[1], true);
    h.advanceMs(LivePreviewPane::kRuheMs);
    ASSERT_TRUE(m_player);
    EXPECT_EQ(m_screen->vorschau()->pane().playingId(), 1);
    EXPECT_TRUE(vorschauBox()->isVisible());
    h.hoverSweep();
    h.savePicture(u"live_screen"_s);
}

TEST_F(LiveScreenTest, AfterAPlaylistSwitchKeepingTheFavouritesAsksOnlyOnce)
{
    for (qint64 id : {101, 102, 103})
        m_profiles.toggleFavorite(id);
    AppSettings::instance().favoritenHinweisFuer = u"p2"_s;
    h.useAppTheme();
    oeffnen();
    AntwortDialog *dialog = frage();
    ASSERT_TRUE(dialog);
    auto *text = dialog->findChild<QLabel *>(u"fav-wechsel-text"_s);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), LEn().favWechselText(3, 0));
    EXPECT_EQ(h.focusLabel(), u"fav-wechsel-behalten"_s) << "clearing cannot be undone: the question opens on Keep";
    h.hoverSweep();
    h.savePicture(u"live_screen_fav_wechsel"_s);

    h.press(Qt::Key_Select);
    EXPECT_FALSE(frage());
    EXPECT_EQ(m_profiles.favoritesFor(), (QList<qint64>{101, 102, 103}));
    EXPECT_TRUE(AppSettings::instance().favoritenHinweisFuer.isEmpty());

    state().reload();
    h.waitForFrames();
    EXPECT_FALSE(frage()) << "answered once, asked once";
}

TEST_F(LiveScreenTest, ClearingTheOldFavouritesEmptiesThemAndRebuilds)
{
    m_profiles.toggleFavorite(4);
    m_profiles.toggleFavorite(99);
    AppSettings::instance().favoritenHinweisFuer = u"p2"_s;
    oeffnen();
    ASSERT_TRUE(frage());
    EXPECT_EQ(frage()->findChild<QLabel *>(u"fav-wechsel-text"_s)->text(), LEn().favWechselText(2, 1));
    EXPECT_EQ(state().favoritenAnzahl(FavArt::normal), 1);
    EXPECT_EQ(h.focusLabel(), "fav-wechsel-behalten") << "clearing cannot be undone";
    h.press(Qt::Key_Right);
    EXPECT_EQ(h.focusLabel(), "fav-wechsel-leeren");
    h.press(Qt::Key_Select);
    EXPECT_FALSE(frage());
    EXPECT_TRUE(m_profiles.favoritesFor().isEmpty());
    EXPECT_EQ(state().favoritenAnzahl(FavArt::normal), 0);
    EXPECT_TRUE(state().rows().isEmpty()) << "the open favourites view follows at once";
    EXPECT_TRUE(AppSettings::instance().favoritenHinweisFuer.isEmpty());
}

TEST_F(LiveScreenTest, TheHintAsksNothingWithoutFavouritesOrForAnotherPlaylist)
{
    struct Fall
    {
        const char *name;
        QString hinweisFuer;
        bool favoriten;
        QString danach;
    };
    const Fall faelle[] = {
        {"no favourites: only the mark goes", u"p2"_s, false, QString()},
        {"the mark of another playlist stays", u"p1"_s, true, u"p1"_s},
        {"no mark", QString(), true, QString()},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        if (f.favoriten != !m_profiles.favoritesFor().isEmpty())
            m_profiles.toggleFavorite(4);
        AppSettings::instance().favoritenHinweisFuer = f.hinweisFuer;
        oeffnen();
        EXPECT_FALSE(frage());
        EXPECT_EQ(AppSettings::instance().favoritenHinweisFuer, f.danach);
    }
}

TEST_F(LiveScreenTest, ClosingTheScreenDuringTheQuestionLeavesEverythingAsItWas)
{
    m_profiles.toggleFavorite(4);
    AppSettings::instance().favoritenHinweisFuer = u"p2"_s;
    oeffnen();
    QPointer<AntwortDialog> dialog = frage();
    ASSERT_TRUE(dialog);
    delete m_screen;
    h.waitForFrames();
    // Deleted from outside any event, the question's own deletion waits for an event loop; this is its turn.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(dialog) << "the question goes with its screen";
    EXPECT_EQ(m_profiles.favoritesFor(), (QList<qint64>{4}));
    EXPECT_EQ(AppSettings::instance().favoritenHinweisFuer, u"p2"_s) << "asked again next time";
}

TEST_F(LiveScreenTest, BackAfterALongPauseOpensTheFavouritesExceptForAKidsProfile)
{
    for (const bool kids : {false, true}) {
        SCOPED_TRACE(kids ? "kids" : "grown-up");
        if (kids)
            kind({u"c1"_s, u"c2"_s});
        if (m_profiles.favoritesFor().isEmpty())
            m_profiles.toggleFavorite(4);
        oeffnen();
        state().setCategory(u"c2"_s);
        ASSERT_FALSE(state().favArt());
        StartAnsicht::signal().set(StartAnsicht::signal().value() + 1);
        EXPECT_EQ(state().favArt(), kids ? std::nullopt : std::optional(FavArt::normal));
        EXPECT_EQ(state().kategorie(), u"c2"_s) << "the category stays underneath";
    }
}

class LiveScreenTvTest : public LiveScreenTest
{
protected:
    LiveScreenTvTest() : LiveScreenTest(test::ScreenHarness::kTv) {}
};

TEST_F(LiveScreenTvTest, TheRemoteReachesEveryRegionOfTheScreen)
{
    h.useAppTheme();
    oeffnen();
    EXPECT_FALSE(m_screen->schublade()) << "the column stands beside the list";
    EXPECT_TRUE(m_screen->sidebar()->isVisible());
    EXPECT_EQ(m_screen->sidebar()->width(), 230);
    EXPECT_EQ(m_screen->layoutClass(), LiveLayout::breit);
    state().setVorschau(m_anbieter.kanaele[0], std::nullopt, true);
    h.advanceMs(LivePreviewPane::kRuheMs);

    ASSERT_TRUE(TvFocusRegistry::enterContentArea(u"live"_s));
    EXPECT_EQ(h.focusLabel(), u"1"_s);
    h.press(Qt::Key_Down);
    EXPECT_EQ(h.focusLabel(), u"3"_s);
    h.advanceMs(120);
    h.press(Qt::Key_Down);
    EXPECT_EQ(h.focusLabel(), u"1"_s) << "down from the last row wraps to the first";

    h.press(Qt::Key_Right);
    EXPECT_EQ(h.focusLabel(), u"live-stern"_s);
    h.press(Qt::Key_Right);
    EXPECT_EQ(h.focusLabel(), u"live-vorschau"_s) << "from the star on to the pane";
    h.press(Qt::Key_Left, true);
    EXPECT_EQ(h.focusLabel(), u"1"_s) << "a held arrow-left goes back to the list";
    h.press(Qt::Key_Left);
    EXPECT_TRUE(h.focusLabel().startsWith(u"cat-"_s)) << "from a row to the category column";

    ASSERT_TRUE(TvFocusRegistry::enterContentArea(u"live"_s));
    h.press(Qt::Key_Up);
    EXPECT_EQ(h.focusLabel(), u"live-suche"_s) << "the top row leaves upwards";
    h.press(Qt::Key_Up);
    EXPECT_EQ(h.focusLabel(), u"live-appbar"_s);
    ASSERT_TRUE(TvFocusRegistry::enterContentArea(u"live"_s));
    // The pane's left edge, in device pixels: the focus mark lies there while the pane has the focus.
    QWidget *knoten = m_screen->vorschauKnoten();
    const QPoint kante = knoten->mapTo(h.window(), QPoint(5, knoten->height() / 2)) * 2;
    const QPoint rand = knoten->mapTo(h.window(), QPoint(knoten->width() - 1, knoten->height() / 2)) * 2;
    EXPECT_NE(h.picture().pixelColor(kante), QColor(Qt::white));
    h.press(Qt::Key_Right);
    h.press(Qt::Key_Right);
    const QImage bild = h.savePicture(u"live_screen_tv"_s);
    EXPECT_EQ(bild.pixelColor(kante), QColor(Qt::white)) << "the focused pane wears its mark";
    EXPECT_NE(bild.pixelColor(rand), QColor(Qt::white)) << "off the picture's edge, inside the overscan";
}

// Sideways moves land on a row first: Right from the category column on the row, not on its star (an OK there
// would remove a favourite), a held Right stays there, and Left from the star goes back to its row.
TEST_F(LiveScreenTvTest, AProviderThatTricklesItsListEndsInTheErrorAtTheDeadlineAndOkOnTheRetryLoads)
{
    h.useAppTheme();
    tropfenderAnbieterOeffnen();
    fehlerDerFrist(u"live_tropfender_anbieter_tv"_s);
    h.press(Qt::Key_Select);
    nachDemNeuversuchGeladen();
}

TEST_F(LiveScreenTvTest, NamesBetweenDirectionOverridesReadInTheirOrder)
{
    h.useAppTheme();
    markierteNamenOeffnen();
    markierteNamenLesbar(u"live_marked_names_tv"_s);
}

TEST_F(LiveScreenTvTest, AnObjectForTheChannelListSaysTheAccountIsNotActiveAndOkOnTheRetryLoads)
{
    h.useAppTheme();
    ASSERT_NO_FATAL_FAILURE(inaktiverZugangOeffnen());
    h.press(Qt::Key_Select);
    nachDemNeuversuchGeladen();
}

TEST_F(LiveScreenTvTest, SidewaysMovesLandOnTheRowBeforeItsStar)
{
    oeffnen();
    ASSERT_TRUE(TvFocusRegistry::enterContentArea(u"live"_s));
    ASSERT_EQ(h.focusLabel(), u"1"_s);
    for (const bool gehalten : {false, true}) {
        h.press(Qt::Key_Left);
        ASSERT_TRUE(h.focusLabel().startsWith(u"cat-"_s)) << h.focusLabel().toStdString();
        h.advanceMs(500);
        h.press(Qt::Key_Right);
        EXPECT_EQ(h.focusLabel(), u"1"_s) << "Right from the column lands on the row";
        h.press(Qt::Key_Right, gehalten);
        if (gehalten) {
            EXPECT_EQ(h.focusLabel(), u"1"_s) << "a held Right does not go on to the star";
            h.release(Qt::Key_Right);
            h.press(Qt::Key_Right);
        }
        ASSERT_EQ(h.focusLabel(), u"live-stern"_s);
        h.press(Qt::Key_Left);
        EXPECT_EQ(h.focusLabel(), u"1"_s) << "Left from the star goes back to its row";
        h.advanceMs(500);
    }
}

// In Arabic the whole screen is mirrored, its painted channel rows included: number and logo lead on the right,
// the star ends the row on the left. The picture is "live_screen_ar_tv.png".
TEST_F(LiveScreenTvTest, InArabicTheChannelRowsMirrorAsAWhole)
{
    const test::ArabicInterface arabisch(h.window());
    h.useAppTheme();
    oeffnen();
    state().setVorschau(m_anbieter.kanaele[0], std::nullopt, true);
    h.advanceMs(LivePreviewPane::kRuheMs);
    ASSERT_TRUE(TvFocusRegistry::enterContentArea(u"live"_s));
    EXPECT_GT(m_screen->sidebar()->mapTo(h.window(), QPoint()).x(), h.window()->width() / 2)
        << "the category column stands on the right";

    auto *liste = h.window()->findChild<LiveChannelList *>();
    ASSERT_NE(liste, nullptr);
    const QRect zeile = liste->visualRect(liste->currentIndex());
    const QWidget *stern = liste->findChild<QWidget *>(u"live-stern"_s);
    ASSERT_NE(stern, nullptr);
    EXPECT_LT(stern->geometry().center().x(), zeile.center().x()) << "the star ends the row on the left";
    EXPECT_EQ(stern->geometry(), LiveChannelDelegate::sternRect(zeile, Qt::RightToLeft));
    h.savePicture(u"live_screen_ar_tv"_s);
}

TEST_F(LiveScreenTvTest, ThePaneScrollsItsProgrammeAndHandsDownToTheStopButtonOnceItPlays)
{
    h.useAppTheme();
    oeffnen();
    state().setVorschau(m_anbieter.kanaele[0], std::nullopt, true);
    h.waitForFrames();
    const qint64 jetzt = h.scheduler().clock.nowMs();
    const auto um = [&](int minuten) { return jetzt + minuten * 60'000LL; };
    m_fetch.answerOpen(Guide{{{u"Weltspiegel"_s, um(-10), um(20), u"Berichte aus aller Welt. "_s.repeated(60)},
                              {u"Sportschau"_s, um(20), um(80), std::nullopt},
                              {u"Tatort"_s, um(80), um(170), std::nullopt}}});
    h.waitForFrames();

    ASSERT_TRUE(TvFocusRegistry::enterContentArea(u"live"_s));
    h.press(Qt::Key_Right);
    h.press(Qt::Key_Right);
    ASSERT_EQ(h.focusLabel(), u"live-vorschau"_s);
    QScrollBar *bar = m_screen->vorschau()->spalte()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the programme is longer than its column";
    const auto gleiten = [&] {
        if (auto *glide = bar->findChild<QPropertyAnimation *>())
            glide->setCurrentTime(glide->duration());
    };

    // Down glides 220 pixels further, at most to the end, ease-out over 200 ms.
    EXPECT_TRUE(h.press(Qt::Key_Down));
    auto *glide = bar->findChild<QPropertyAnimation *>();
    ASSERT_TRUE(glide);
    EXPECT_EQ(glide->duration(), 200);
    EXPECT_EQ(glide->easingCurve().type(), QEasingCurve::OutCubic);
    EXPECT_EQ(glide->endValue().toInt(), std::min(bar->maximum(), LivePreviewView::kScrollSchritt));
    gleiten();
    for (int i = 0; i < 30 && bar->value() < bar->maximum() - 1; ++i) {
        h.press(Qt::Key_Down, true);
        gleiten();
    }
    EXPECT_EQ(bar->value(), bar->maximum());

    // At the end, before the stream is open, Down is consumed and the button takes the focus once it shows.
    EXPECT_TRUE(h.press(Qt::Key_Down));
    EXPECT_EQ(h.focusLabel(), u"live-vorschau"_s);
    h.advanceMs(LivePreviewPane::kRuheMs);
    EXPECT_EQ(h.focusLabel(), u"live-vorschau-stop"_s);
    h.press(Qt::Key_Up, true);
    EXPECT_EQ(h.focusLabel(), u"live-vorschau"_s) << "a held arrow-up goes back to the pane";
    h.press(Qt::Key_Up);
    gleiten();
    EXPECT_EQ(bar->value(), std::max(0, bar->maximum() - LivePreviewView::kScrollSchritt));
    h.press(Qt::Key_Down);
    gleiten();
    h.press(Qt::Key_Down);
    EXPECT_EQ(h.focusLabel(), u"live-vorschau-stop"_s) << "shown: at once";

    // OK on the button stops the preview; the focus stays on the pane, and left leaves it for the list.
    h.press(Qt::Key_Select);
    EXPECT_FALSE(state().vorschauAktiv());
    EXPECT_EQ(h.focusLabel(), u"live-vorschau"_s);
    EXPECT_FALSE(m_screen->findChild<QWidget *>(u"live-vorschau-stop"_s)->isVisible());
    EXPECT_FALSE(h.press(Qt::Key_Right)) << "other keys pass on";
    h.press(Qt::Key_Left);
    EXPECT_EQ(h.focusLabel(), u"1"_s);
}

// The live screen as the navigator's first page, as the home shell holds it; the full-screen player it pushes
// plays on a fake.
class LiveScreenPlayerTest : public LiveScreenTest
{
protected:
    LiveScreenPlayerTest() : LiveScreenTest(test::ScreenHarness::kTv) {}
    explicit LiveScreenPlayerTest(QSize fenster) : LiveScreenTest(fenster) {}

    void TearDown() override
    {
        LiveScreenTest::TearDown();
        // The popped pages go now, while the fakes they use still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Navigator::instance().attach(nullptr);
        activeSection().set(0);
    }

    LiveScreen *alsSeite()
    {
        auto *stapel = new QStackedWidget(h.window());
        Navigator::instance().attach(stapel, &h.scheduler(), &h.scheduler().clock);
        LivePreviewUmgebung vorschau;
        vorschau.controller = [this] {
            auto fake = std::make_shared<test::FakePlayerController>();
            for (const QString &operation : std::as_const(m_vorschauHaelt))
                fake->halten(operation);
            m_spieler.append(fake->calls);
            m_vorschauSpieler = fake.get();
            return fake;
        };
        vorschau.imHintergrund = [] { return false; };
        LivePlayerUmgebung spieler;
        spieler.controller = [this] {
            auto fake = std::make_unique<test::FakePlayerController>();
            m_spieler.append(fake->calls);
            return fake;
        };
        spieler.clock = &h.scheduler().clock;
        spieler.scheduler = &h.scheduler();
        spieler.imHintergrund = [] { return false; };
        spieler.frageAdresse = []() -> QCoro::Task<std::optional<bool>> { co_return std::nullopt; };
        spieler.kurzEpg = [](qint64, int) -> QCoro::Task<QList<EpgEntry>> { co_return QList<EpgEntry>{}; };
        spieler.archivAdresse = [](qint64, const QDateTime &, int) { return QString(); };
        m_screen = new LiveScreen(m_anbieter.quelle(), m_epg, h.scheduler(), h.scheduler().clock, stapel,
                                  std::move(vorschau), std::move(spieler));
        stapel->addWidget(m_screen);
        h.show(stapel);
        h.waitForFrames();
        return m_screen;
    }
    // The screen as a page, OK on its first channel, and that channel's preview still on its way: its player holds
    // `gehalten` until the test lets it go.
    void vorschauUnterwegs(const QString &gehalten)
    {
        m_vorschauHaelt = {gehalten};
        alsSeite();
        ASSERT_TRUE(TvFocusRegistry::enterContentArea(u"live"_s));
        h.press(Qt::Key_Select);
        h.advanceMs(LivePreviewPane::kRuheMs);
        ASSERT_TRUE(m_vorschauSpieler);
        ASSERT_TRUE(m_screen->vorschau()->pane().starting());
    }
    int tiefe() { return Navigator::instance().depth(); }
    qint64 vorschauId() { return state().vorschauKanal() ? state().vorschauKanal()->streamId() : -1; }
    qint64 varianteId() { return state().vorschauVariante() ? state().vorschauVariante()->streamId() : -1; }
    // What the player stores while the user zaps in it.
    void gesehen(qint64 id) { startDetached(ProfileManager::instance().saveLastLiveChannel(id)); }
    // The players of preview and full screen whose stream is open: opened, and neither stopped nor released since.
    int spielende() const
    {
        int n = 0;
        for (const std::shared_ptr<QStringList> &calls : m_spieler) {
            for (qsizetype i = calls->size() - 1; i >= 0; --i) {
                const QString &c = calls->at(i);
                if (c.startsWith(u"open"_s) || c == u"stop"_s || c == u"dispose"_s) {
                    n += c.startsWith(u"open"_s);
                    break;
                }
            }
        }
        return n;
    }
    // The last opened stream of each player made.
    QStringList geoeffnet() const
    {
        QStringList offen;
        for (const std::shared_ptr<QStringList> &calls : m_spieler)
            offen << calls->filter(u"open"_s).value(calls->filter(u"open"_s).size() - 1);
        return offen;
    }
    QList<std::shared_ptr<QStringList>> m_spieler;
    /// The preview's player made last.
    QPointer<test::FakePlayerController> m_vorschauSpieler;
    /// What the preview's players hold ("init", "open") until the test lets it go.
    QStringList m_vorschauHaelt;
};

TEST_F(LiveScreenPlayerTest, AFirstPickPreviewsASecondOpensThePlayerAndTheReturnPlaysTheLastWatchedChannel)
{
    alsSeite();
    ASSERT_TRUE(TvFocusRegistry::enterContentArea(u"live"_s));
    ASSERT_EQ(h.focusLabel(), u"1"_s);

    // The first pick plays the bundle's lowest variant in the pane; another channel only moves the preview.
    h.press(Qt::Key_Select);
    EXPECT_EQ(ProfileManager::instance().lastLiveChannel(), 1);
    EXPECT_TRUE(state().vorschauAktiv());
    EXPECT_EQ(vorschauId(), 1);
    EXPECT_EQ(varianteId(), 2) << "Das Erste SD, the lowest of its bundle";
    h.press(Qt::Key_Down);
    h.press(Qt::Key_Select);
    EXPECT_EQ(vorschauId(), 3);
    EXPECT_EQ(tiefe(), 1);

    // The same channel again: the preview stops, and 250 ms later the player opens on that row.
    h.press(Qt::Key_Select);
    EXPECT_FALSE(state().vorschauAktiv());
    h.advanceMs(LiveScreen::kVorDemPlayerMs - 1);
    EXPECT_EQ(tiefe(), 1);
    h.advanceMs(1);
    ASSERT_EQ(tiefe(), 2);
    auto *player = qobject_cast<LivePlayerScreen *>(Navigator::instance().top());
    ASSERT_TRUE(player);
    EXPECT_EQ(player->state().index(), 1);

    // Zapped back to Das Erste in the player: the list returns on its row and the preview plays the channel itself.
    gesehen(1);
    Navigator::instance().pop();
    h.waitForFrames();
    EXPECT_EQ(tiefe(), 1);
    EXPECT_TRUE(state().vorschauAktiv()) << "as before the player";
    EXPECT_EQ(vorschauId(), 1);
    EXPECT_EQ(varianteId(), -1) << "the channel itself, not the lowest variant";
    EXPECT_EQ(m_screen->sprungIndex(), 0);
    EXPECT_EQ(h.focusLabel(), u"1"_s) << "the row of the last watched channel";
}

class LiveScreenPointerPlayerTest : public LiveScreenPlayerTest
{
protected:
    LiveScreenPointerPlayerTest() : LiveScreenPlayerTest(test::ScreenHarness::k720p) {}
};

TEST_F(LiveScreenPointerPlayerTest, WithAMouseTooTheReturnFromThePlayerPutsTheKeysOnTheWatchedRow)
{
    alsSeite();
    ASSERT_TRUE(TvFocusRegistry::enterContentArea(u"live"_s));
    h.press(Qt::Key_Down);
    ASSERT_EQ(h.focusLabel(), u"3"_s);
    h.press(Qt::Key_Return);
    h.press(Qt::Key_Return);
    h.advanceMs(LiveScreen::kVorDemPlayerMs);
    ASSERT_EQ(tiefe(), 2);

    gesehen(3);
    Navigator::instance().pop();
    h.waitForFrames();
    EXPECT_EQ(m_screen->sprungIndex(), 1);
    EXPECT_EQ(h.focusLabel(), u"3"_s) << "Enter acts on the highlighted row, not on whatever took the focus";
}

// The live screen as a page over a Stalker portal on loopback, stored with its MAC written with dashes: the lists
// come from the portal, and preview and full-screen player play on the real controller over a scripted engine, which
// asks the portal for each stream's link.
class LiveScreenPortalTest : public LiveScreenPlayerTest
{
protected:
    LiveScreenPortalTest() = default;
    explicit LiveScreenPortalTest(QSize fenster) : LiveScreenPlayerTest(fenster) {}

    void TearDown() override
    {
        LiveScreenPlayerTest::TearDown();
        StalkerSource::forget();
        AppSettings &s = AppSettings::instance();
        s.sourceKind = m_art;
        s.xtreamUsername = m_nutzer;
    }

    void portalSeite()
    {
        h.useAppTheme();
        StalkerSource::forget();
        ASSERT_TRUE(m_portal.start());
        m_portal.answerJs("get_all_channels", R"({"data":[
            {"id":"1","name":"Das Erste","cmd":"ffrt http://l/ch/1","tv_genre_id":"g1"},
            {"id":"2","name":"ZDF","cmd":"ffrt http://l/ch/2","tv_genre_id":"g1"},
            {"id":"3","name":"arte","cmd":"ffrt http://l/ch/3","tv_genre_id":"g1"}]})");
        m_portal.answerJs("get_genres", R"([{"id":"g1","title":"Nachrichten"}])");
        m_portal.answerJs("create_link", R"({"cmd":"ffmpeg http://127.0.0.1:9/live/ch.ts"})");
        AppSettings &s = AppSettings::instance();
        s.sourceKind = SourceKind::stalker;
        s.xtreamHost = m_portal.address();
        s.xtreamUsername = u"00-1A-79-AB-CD-02"_s;
        auto quelle = std::make_shared<StalkerSource>(s.xtreamConfig());
        LivePreviewUmgebung vorschau;
        vorschau.controller = [this] { return std::make_shared<MediaKitPlayerController>(optionen(m_vorschau)); };
        vorschau.imHintergrund = [] { return false; };
        LivePlayerUmgebung spieler;
        spieler.controller = [this] { return std::make_unique<MediaKitPlayerController>(optionen(m_spieler)); };
        spieler.clock = &h.scheduler().clock;
        spieler.scheduler = &h.scheduler();
        spieler.imHintergrund = [] { return false; };
        spieler.frageAdresse = []() -> QCoro::Task<std::optional<bool>> { co_return std::nullopt; };
        spieler.kurzEpg = [](qint64, int) -> QCoro::Task<QList<EpgEntry>> { co_return QList<EpgEntry>{}; };
        spieler.archivAdresse = [](qint64, const QDateTime &, int) { return QString(); };
        auto *stapel = new QStackedWidget(h.window());
        Navigator::instance().attach(stapel, &h.scheduler(), &h.scheduler().clock);
        m_screen =
            new LiveScreen(LiveQuelle{[quelle] { return quelle->getLiveStreams(); },
                                      [quelle] { return quelle->categoriesFor(u"live"_s); }},
                           m_epg, h.scheduler(), h.scheduler().clock, stapel, std::move(vorschau), std::move(spieler));
        stapel->addWidget(m_screen);
        h.show(stapel);
        ASSERT_TRUE(QTest::qWaitFor([this] { return state().stand() != LiveScreenState::Stand::laedt; }, 20'000));
        ASSERT_EQ(zeilen(), (QList<qint64>{1, 2, 3})) << "the lists of a MAC stored with dashes";
        h.waitForFrames();
    }
    MediaKitPlayerOptionen optionen(test::FakePlayerServices &dienste)
    {
        MediaKitPlayerOptionen o;
        o.live = true;
        o.services = dienste.services();
        o.services.resolver = std::make_shared<WrappedAddressResolver>();
        return o;
    }
    // The addresses the engine of the preview's or the player's controller was given; only while that engine lives
    // (a preview that hands over or stops releases its own).
    static QStringList geladen(test::FakePlayerServices &dienste)
    {
        QStringList adressen;
        if (dienste.engines->engine)
            for (const QStringList &c : dienste.engines->engine->commandsNamed(u"loadfile"_s))
                adressen << c.value(1);
        return adressen;
    }
    // Waits until the engine has been given `n` addresses, each the link the portal created.
    ::testing::AssertionResult spielt(test::FakePlayerServices &dienste, qsizetype n)
    {
        static_cast<void>(QTest::qWaitFor([&] { return geladen(dienste).size() >= n; }, 20'000));
        const QStringList adressen = geladen(dienste);
        if (adressen != QStringList(n, u"http://127.0.0.1:9/live/ch.ts"_s))
            return ::testing::AssertionFailure() << adressen.join(u", "_s).toStdString();
        return ::testing::AssertionSuccess();
    }
    QString text(const char *name)
    {
        auto *label = m_screen->window()->findChild<QLabel *>(QString::fromLatin1(name));
        return label && label->isVisible() ? label->text() : QString();
    }
    QPushButton *knopf(const char *name)
    {
        return m_screen->window()->findChild<QPushButton *>(QString::fromLatin1(name));
    }
    LivePlayerScreen *vollbild() { return qobject_cast<LivePlayerScreen *>(Navigator::instance().top()); }

    test::FakeStalkerPortal m_portal;
    test::FakePlayerServices m_vorschau;
    test::FakePlayerServices m_spieler;
    const SourceKind m_art = AppSettings::instance().sourceKind;
    const SealedValue m_nutzer = AppSettings::instance().xtreamUsername;
};

class LiveScreenPointerPortalTest : public LiveScreenPortalTest
{
protected:
    LiveScreenPointerPortalTest() : LiveScreenPortalTest(test::ScreenHarness::k720p) {}
};

// The portal stops while a channel plays in the preview: another channel's preview and then its full-screen player stop
// waiting and say, as the lists do, that the server does not answer, each with a retry that OK presses; once the portal
// is back the retry plays, and no wrapped address ever reaches the engine. "live_preview_portal_down_tv.png" and
// "live_player_portal_down_tv.png".
TEST_F(LiveScreenPortalTest, OnATelevisionAPortalThatStopsIsToldWithARetryThatPlaysOnceItIsBack)
{
    portalSeite();
    const QString keineAntwort = L::of(m_screen).ladeFehlerKeineAntwort();
    ASSERT_TRUE(TvFocusRegistry::enterContentArea(u"live"_s));
    ASSERT_EQ(h.focusLabel(), u"1"_s);
    h.press(Qt::Key_Select);
    h.advanceMs(LivePreviewPane::kRuheMs);
    ASSERT_TRUE(spielt(m_vorschau, 1));

    m_portal.down = true;
    h.press(Qt::Key_Down);
    h.press(Qt::Key_Select);
    h.advanceMs(LivePreviewPane::kRuheMs);
    LivePreviewPane &pane = m_screen->vorschau()->pane();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pane.starting(); }, 20'000));
    h.waitForFrames();
    EXPECT_TRUE(pane.quelleFehlt());
    EXPECT_EQ(pane.bild(), LivePreviewPane::Bild::NichtMoeglich) << "not a black picture that waits";
    EXPECT_EQ(text("vorschau-nicht-moeglich"), keineAntwort);
    EXPECT_FALSE(m_screen->findChild<QWidget *>(u"vorschau-oeffnet"_s)->isVisible()) << "no ring";
    ASSERT_TRUE(knopf("vorschau-nochmal")->isVisible());
    EXPECT_EQ(knopf("vorschau-nochmal")->text(), u"Try again"_s);
    EXPECT_TRUE(spielt(m_vorschau, 1)) << "the stream before stopped, nothing else was opened";
    EXPECT_EQ(m_vorschau.engines->engine->commandsNamed(u"stop"_s).size(), 1);
    EXPECT_EQ(h.logLines().filter(u"PLAYER OEFFNEN GESCHEITERT"_s).size(), 1);

    // The remote reaches the retry from the pane.
    h.press(Qt::Key_Right);
    h.press(Qt::Key_Right);
    ASSERT_EQ(h.focusLabel(), u"live-vorschau"_s);
    h.press(Qt::Key_Down);
    EXPECT_EQ(h.focusLabel(), u"vorschau-nochmal"_s);
    h.savePicture(u"live_preview_portal_down_tv"_s);
    const int gefragt = m_portal.count("create_link");
    h.press(Qt::Key_Select);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pane.starting(); }, 20'000));
    EXPECT_GT(m_portal.count("create_link"), gefragt) << "the retry asks the portal again";
    EXPECT_TRUE(pane.quelleFehlt()) << "still down: the same words";

    m_portal.down = false;
    h.press(Qt::Key_Down);
    ASSERT_EQ(h.focusLabel(), u"vorschau-nochmal"_s);
    h.press(Qt::Key_Select);
    EXPECT_TRUE(spielt(m_vorschau, 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pane.starting(); }, 20'000));
    h.waitForFrames();
    EXPECT_FALSE(pane.errorText());
    EXPECT_EQ(pane.bild(), LivePreviewPane::Bild::Video);
    EXPECT_FALSE(knopf("vorschau-nochmal")->isVisible());
    EXPECT_EQ(h.focusLabel(), u"live-vorschau"_s) << "the retry went, the focus stays on the pane";

    // The full-screen player of a channel whose link the stopped portal does not make.
    m_portal.down = true;
    h.press(Qt::Key_Left);
    ASSERT_EQ(h.focusLabel(), u"2"_s);
    h.press(Qt::Key_Down);
    h.press(Qt::Key_Select);
    h.press(Qt::Key_Select);
    h.advanceMs(LiveScreen::kVorDemPlayerMs);
    ASSERT_EQ(tiefe(), 2);
    LivePlayerScreen *player = vollbild();
    ASSERT_TRUE(player);
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->state().quelleFehlt(); }, 20'000));
    h.waitForFrames();
    h.waitForFrames();
    EXPECT_EQ(text("live-fehler"), keineAntwort) << "the lists' words, not a player error";
    EXPECT_EQ(h.focusLabel(), u"live-nochmal"_s);
    EXPECT_FALSE(player->state().playing());
    EXPECT_FALSE(player->state().ring());
    EXPECT_FALSE(player->pauseNode()->isVisibleTo(player)) << "nothing plays, nothing to pause";
    EXPECT_TRUE(geladen(m_spieler).isEmpty());
    h.savePicture(u"live_player_portal_down_tv"_s);
    h.advanceMs(60'000);
    EXPECT_TRUE(geladen(m_spieler).isEmpty()) << "no retries of its own";
    EXPECT_TRUE(player->state().quelleFehlt());

    m_portal.down = false;
    h.press(Qt::Key_Select);
    EXPECT_TRUE(spielt(m_spieler, 1));
    h.waitForFrames();
    EXPECT_FALSE(player->state().errorText());
    EXPECT_FALSE(knopf("live-nochmal")->isVisible());
    EXPECT_EQ(h.focusLabel(), u"live-video"_s);
    for (const QStringList &c : m_spieler.engines->engine->commands)
        EXPECT_FALSE(c.join(u' ').contains(u"stalker://"_s)) << c.join(u' ').toStdString();
}

// The same with a mouse: the retries are clicked. "live_preview_portal_down.png" and "live_player_portal_down.png".
TEST_F(LiveScreenPointerPortalTest, WithAMouseThePortalThatStopsIsToldAndTheClickedRetryPlaysOnceItIsBack)
{
    portalSeite();
    const QString keineAntwort = L::of(m_screen).ladeFehlerKeineAntwort();
    ASSERT_TRUE(TvFocusRegistry::enterContentArea(u"live"_s));
    h.press(Qt::Key_Return);
    h.advanceMs(LivePreviewPane::kRuheMs);
    ASSERT_TRUE(spielt(m_vorschau, 1));

    m_portal.down = true;
    h.press(Qt::Key_Down);
    h.press(Qt::Key_Return);
    h.advanceMs(LivePreviewPane::kRuheMs);
    LivePreviewPane &pane = m_screen->vorschau()->pane();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane.quelleFehlt(); }, 20'000));
    h.waitForFrames();
    EXPECT_EQ(text("vorschau-nicht-moeglich"), keineAntwort);
    QPushButton *nochmal = knopf("vorschau-nochmal");
    ASSERT_TRUE(nochmal->isVisible());
    h.hoverSweep();
    h.savePicture(u"live_preview_portal_down"_s);

    m_portal.down = false;
    h.click(nochmal);
    EXPECT_TRUE(spielt(m_vorschau, 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pane.starting(); }, 20'000));
    h.waitForFrames();
    EXPECT_EQ(pane.bild(), LivePreviewPane::Bild::Video);
    EXPECT_FALSE(nochmal->isVisible());

    // A click on the picture opens the full-screen player, which asks the stopped portal for its own link.
    m_portal.down = true;
    h.click(m_screen->vorschau()->schirm());
    h.advanceMs(LiveScreen::kVorDemPlayerMs);
    ASSERT_EQ(tiefe(), 2);
    LivePlayerScreen *player = vollbild();
    ASSERT_TRUE(player);
    EXPECT_EQ(player->state().channel().name(), u"ZDF"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->state().quelleFehlt(); }, 20'000));
    h.waitForFrames();
    EXPECT_EQ(text("live-fehler"), keineAntwort);
    QPushButton *spielerNochmal = knopf("live-nochmal");
    ASSERT_TRUE(spielerNochmal->isVisible());
    h.hoverSweep();
    h.savePicture(u"live_player_portal_down"_s);

    m_portal.down = false;
    h.click(spielerNochmal);
    EXPECT_TRUE(spielt(m_spieler, 1));
    h.waitForFrames();
    EXPECT_FALSE(player->state().errorText());
    EXPECT_FALSE(spielerNochmal->isVisible());
}

// One stream at a time: the guide over the list, a reload and its error view stop the preview, which plays again
// once the list is back; the full-screen player goes on with the variant the preview played.
TEST_F(LiveScreenPlayerTest, TheGuideAReloadAndItsErrorStopThePreviewAndThePlayerKeepsItsVariant)
{
    alsSeite();
    ASSERT_TRUE(TvFocusRegistry::enterContentArea(u"live"_s));
    h.press(Qt::Key_Select);
    h.advanceMs(LivePreviewPane::kRuheMs);
    ASSERT_EQ(spielende(), 1);
    EXPECT_EQ(geoeffnet().last(), u"open "_s + screenKanal(2, {}, {}).url()) << "the lowest variant, Das Erste SD";

    h.press(Qt::Key_Up);
    h.press(Qt::Key_Up);
    ASSERT_EQ(h.focusLabel(), u"live-appbar"_s);
    h.press(Qt::Key_Select);
    h.waitForFrames();
    ASSERT_TRUE(qobject_cast<EpgGuideScreen *>(Navigator::instance().top()));
    EXPECT_EQ(spielende(), 0) << "the guide may play a channel: the preview stops under it";
    h.press(Qt::Key_Escape);
    h.waitForFrames();
    ASSERT_EQ(tiefe(), 1);
    EXPECT_TRUE(state().vorschauAktiv());
    h.advanceMs(LivePreviewPane::kRuheMs);
    EXPECT_EQ(spielende(), 1) << "back on the list the preview plays again";

    for (const bool scheitert : {false, true}) {
        SCOPED_TRACE(scheitert ? "the reload fails" : "the reload runs");
        m_anbieter.halten = true;
        state().reload();
        h.waitForFrames();
        EXPECT_EQ(spielende(), 0) << "nothing plays behind the spinner";
        if (scheitert)
            m_anbieter.gehalten.answer(0, Kanaele::failed(ProviderError{u"Zeitüberschreitung"_s}));
        else
            m_anbieter.gehalten.answer(0, Kanaele{m_anbieter.kanaele});
        m_anbieter.halten = false;
        h.waitForFrames();
        h.advanceMs(LivePreviewPane::kRuheMs);
        EXPECT_EQ(spielende(), scheitert ? 0 : 1);
        if (scheitert)
            state().reload();
    }

    // OK on the previewed channel: the player opens the variant the preview played.
    h.advanceMs(LivePreviewPane::kRuheMs);
    ASSERT_TRUE(TvFocusRegistry::enterContentArea(u"live"_s));
    ASSERT_EQ(h.focusLabel(), u"1"_s);
    h.press(Qt::Key_Select);
    h.advanceMs(LiveScreen::kVorDemPlayerMs);
    ASSERT_EQ(tiefe(), 2);
    auto *player = qobject_cast<LivePlayerScreen *>(Navigator::instance().top());
    ASSERT_TRUE(player);
    EXPECT_EQ(player->state().channel().streamId(), 2);
    EXPECT_EQ(geoeffnet().last(), u"open "_s + screenKanal(2, {}, {}).url());
    EXPECT_EQ(spielende(), 1);
}

// Back from the guide leaves the focus on the header's guide button, where it was. Down from there, and from the
// header's reload, goes down to the search field and on into the list; Left and Right move along the header.
TEST_F(LiveScreenPlayerTest, BackFromTheGuideAndDownFromTheHeaderGoesDownToTheSearchField)
{
    h.useAppTheme();
    alsSeite();
    ASSERT_TRUE(TvFocusRegistry::enterContentArea(u"live"_s));
    ASSERT_EQ(h.focusLabel(), u"1"_s);
    h.press(Qt::Key_Up);
    ASSERT_EQ(h.focusLabel(), u"live-suche"_s);
    h.press(Qt::Key_Up);
    ASSERT_EQ(h.focusLabel(), u"live-appbar"_s);
    h.press(Qt::Key_Select);
    h.waitForFrames();
    ASSERT_TRUE(qobject_cast<EpgGuideScreen *>(Navigator::instance().top()));
    h.press(Qt::Key_Escape);
    h.waitForFrames();
    ASSERT_EQ(tiefe(), 1);
    EXPECT_EQ(h.focusLabel(), u"live-appbar"_s) << "back on the button that opened the guide";
    h.savePicture(u"live_after_guide_tv"_s);

    h.press(Qt::Key_Down);
    EXPECT_EQ(h.focusLabel(), u"live-suche"_s) << "Down goes down, not along the header";
    h.savePicture(u"live_after_guide_down_tv"_s);
    h.press(Qt::Key_Down);
    EXPECT_EQ(h.focusLabel(), u"1"_s);

    h.press(Qt::Key_Up);
    h.press(Qt::Key_Up);
    h.press(Qt::Key_Right);
    EXPECT_EQ(h.focusLabel(), u"live-reload"_s);
    h.press(Qt::Key_Right);
    EXPECT_EQ(h.focusLabel(), u"live-reload"_s) << "the header ends there";
    h.press(Qt::Key_Down);
    EXPECT_EQ(h.focusLabel(), u"live-suche"_s);
    h.press(Qt::Key_Up);
    h.press(Qt::Key_Right);
    h.press(Qt::Key_Left);
    EXPECT_EQ(h.focusLabel(), u"live-appbar"_s);
}

// OK on a preview whose stream plays: the player goes on with that stream and its picture, without a second player,
// a new connection or a wait; leaving the player ends it, and the list's preview starts its own again.
TEST_F(LiveScreenPlayerTest, OkOnAPreviewThatPlaysHandsItsStreamToThePlayer)
{
    alsSeite();
    ASSERT_TRUE(TvFocusRegistry::enterContentArea(u"live"_s));
    h.press(Qt::Key_Select);
    h.advanceMs(LivePreviewPane::kRuheMs);
    ASSERT_EQ(spielende(), 1);
    ASSERT_TRUE(m_vorschauSpieler);
    m_vorschauSpieler->sendLiefert();
    const qsizetype gemacht = m_spieler.size();
    const QStringList geoeffnetVorher = m_spieler.last()->filter(u"open"_s);
    const QPointer<QWidget> vorschauBild = m_screen->vorschau()->findChild<QWidget *>(u"fake-video"_s);
    ASSERT_TRUE(vorschauBild);

    h.press(Qt::Key_Select);
    h.waitForFrames();
    ASSERT_EQ(tiefe(), 2) << "no connection to close first";
    auto *player = qobject_cast<LivePlayerScreen *>(Navigator::instance().top());
    ASSERT_TRUE(player);
    EXPECT_EQ(player->state().channel().streamId(), 2) << "Das Erste SD, as the preview played it";
    EXPECT_TRUE(player->state().pictureSeen());
    EXPECT_FALSE(player->state().ring());
    EXPECT_EQ(m_spieler.size(), gemacht) << "no second player";
    EXPECT_EQ(m_spieler.last()->filter(u"open"_s), geoeffnetVorher) << "not opened again";
    EXPECT_EQ(spielende(), 1);
    EXPECT_EQ(m_screen->vorschau()->findChild<QWidget *>(u"fake-video"_s), nullptr) << "the picture moved";
    // The preview's own view: a new one would make the engine set up its video again before the picture shows.
    ASSERT_TRUE(vorschauBild);
    EXPECT_EQ(player->findChild<QWidget *>(u"fake-video"_s), vorschauBild.data());
    EXPECT_TRUE(vorschauBild->isVisible());

    Navigator::instance().pop();
    h.waitForFrames();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(spielende(), 0) << "the stream ends with the player";
    h.advanceMs(LivePreviewPane::kRuheMs);
    EXPECT_EQ(spielende(), 1);
    EXPECT_EQ(m_spieler.size(), gemacht + 1) << "the preview's own player again";
}

// OK while the preview's open has not returned though its picture shows already (a busy machine): the player waits a
// moment for that open and goes on with its stream, rather than stopping it and opening it anew.
TEST_F(LiveScreenPlayerTest, OkWhileThePreviewsOpenIsEndingHandsItsStreamToThePlayerWhenItEnds)
{
    ASSERT_NO_FATAL_FAILURE(vorschauUnterwegs(u"open"_s));
    m_vorschauSpieler->sendLiefert();
    const qsizetype gemacht = m_spieler.size();

    h.press(Qt::Key_Select);
    h.advanceMs(LiveScreen::kVorDemPlayerMs / 2);
    EXPECT_EQ(tiefe(), 1) << "the open is given a moment";
    EXPECT_EQ(m_vorschauSpieler->calls->filter(u"stop"_s).size(), 0);
    m_vorschauSpieler->freigeben(u"open"_s);
    // The open's end reaches the waiting screen through a few queued steps.
    for (int i = 0; i < 5 && tiefe() == 1; ++i)
        QCoreApplication::processEvents();
    ASSERT_EQ(tiefe(), 2);
    auto *player = qobject_cast<LivePlayerScreen *>(Navigator::instance().top());
    ASSERT_TRUE(player);
    EXPECT_TRUE(player->state().pictureSeen());
    EXPECT_EQ(m_spieler.size(), gemacht) << "no second player";
    EXPECT_EQ(m_spieler.last()->filter(u"open"_s).size(), 1) << "not opened again";
    EXPECT_EQ(spielende(), 1);
}

// OK again on the channel whose preview is still on its way (the engine's first start, or the first open of its
// stream) opens the full-screen player, as it does once the preview plays; the preview's start gives up.
class LiveScreenOkWaehrendVorschauTest : public LiveScreenPlayerTest, public ::testing::WithParamInterface<const char *>
{};

TEST_P(LiveScreenOkWaehrendVorschauTest, OkOnTheChannelWhosePreviewIsStillStartingOpensThePlayer)
{
    const QString gehalten = QString::fromLatin1(GetParam());
    ASSERT_NO_FATAL_FAILURE(vorschauUnterwegs(gehalten));
    QPointer<test::FakePlayerController> vorschauSpieler = m_vorschauSpieler;

    h.press(Qt::Key_Select);
    h.advanceMs(2 * LiveScreen::kVorDemPlayerMs);
    ASSERT_EQ(tiefe(), 2) << "the second OK is not lost";
    auto *player = qobject_cast<LivePlayerScreen *>(Navigator::instance().top());
    ASSERT_TRUE(player);
    EXPECT_EQ(player->state().channel().streamId(), 2) << "the variant the preview was opening";
    EXPECT_FALSE(state().vorschauAktiv());

    // The preview's start ends late: it plays nothing beside the player.
    if (vorschauSpieler)
        vorschauSpieler->freigeben(gehalten);
    h.waitForFrames();
    h.advanceMs(LivePreviewPane::kRuheMs);
    EXPECT_EQ(tiefe(), 2);
    EXPECT_EQ(spielende(), 1) << "only the player's stream";
}

INSTANTIATE_TEST_SUITE_P(Gehalten, LiveScreenOkWaehrendVorschauTest, ::testing::Values("init", "open"),
                         [](const auto &info) { return test::caseName(QString::fromLatin1(info.param)); });

TEST_F(LiveScreenPlayerTest, ThePaneOpensThePlayerAndAReturnOutsideTheListFocusesTheContent)
{
    alsSeite();
    ASSERT_TRUE(TvFocusRegistry::enterContentArea(u"live"_s));
    h.press(Qt::Key_Select);
    h.press(Qt::Key_Right);
    h.press(Qt::Key_Right);
    ASSERT_EQ(h.focusLabel(), u"live-vorschau"_s);
    h.press(Qt::Key_Select);
    h.advanceMs(LiveScreen::kVorDemPlayerMs);
    ASSERT_EQ(tiefe(), 2);
    EXPECT_EQ(qobject_cast<LivePlayerScreen *>(Navigator::instance().top())->state().index(), 0);

    // A channel that the list does not show: the preview stays where it was, the focus goes to the list.
    gesehen(99);
    Navigator::instance().pop();
    h.waitForFrames();
    EXPECT_TRUE(state().vorschauAktiv());
    EXPECT_EQ(vorschauId(), 1);
    EXPECT_EQ(varianteId(), 2);
    EXPECT_FALSE(m_screen->sprungIndex());
    EXPECT_EQ(h.focusLabel(), u"1"_s);

    // The screen goes while the player is open: its return does nothing.
    h.press(Qt::Key_Right);
    h.press(Qt::Key_Right);
    h.press(Qt::Key_Select);
    h.advanceMs(LiveScreen::kVorDemPlayerMs);
    ASSERT_EQ(tiefe(), 2);
    delete m_screen;
    delete Navigator::instance().top();
    h.waitForFrames();
    EXPECT_EQ(tiefe(), 0);
}

TEST_F(LiveScreenPlayerTest, FocusRestingTwoSecondsPreviewsOnlyWithAPaneAndLeavingTheAreaStopsIt)
{
    alsSeite();
    activeSection().set(LiveScreen::kLiveBereich);
    ASSERT_TRUE(TvFocusRegistry::enterContentArea(u"live"_s));
    h.advanceMs(1'500);
    h.press(Qt::Key_Down);
    h.advanceMs(LiveScreen::kFokusVorschauMs - 1);
    EXPECT_FALSE(state().vorschauAktiv()) << "a new row starts the wait again";
    h.advanceMs(1);
    EXPECT_TRUE(state().vorschauAktiv());
    EXPECT_EQ(vorschauId(), 3);
    EXPECT_EQ(ProfileManager::instance().lastLiveChannel(), 0) << "resting is not watching";

    // Leaving the area stops the preview; coming back leaves it off.
    activeSection().set(2);
    EXPECT_FALSE(state().vorschauAktiv());
    activeSection().set(LiveScreen::kLiveBereich);
    h.advanceMs(LiveScreen::kFokusVorschauMs);
    EXPECT_FALSE(state().vorschauAktiv());

    // Narrow: resting opens nothing, and the first pick opens the player.
    h.window()->resize(599, 540);
    h.waitForFrames();
    ASSERT_EQ(m_screen->layoutClass(), LiveLayout::schmal);
    ASSERT_TRUE(TvFocusRegistry::enterContentArea(u"live"_s));
    h.press(Qt::Key_Up);
    h.advanceMs(LiveScreen::kFokusVorschauMs);
    EXPECT_FALSE(state().vorschauAktiv());
    EXPECT_EQ(tiefe(), 1);
    h.press(Qt::Key_Select);
    h.waitForFrames();
    EXPECT_EQ(tiefe(), 2) << "no preview to stop, so no pause";
}

} // namespace
