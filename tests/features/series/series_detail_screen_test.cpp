#include "core/config/app_settings.h"
#include "core/metadata/fsk_cache.h"
#include "core/profiles/profile_manager.h"
#include "core/utils/capped_text.h"
#include "core/xtream/adress_wahl.h"
#include "core/xtream/xtream_parsers.h"
#include "features/series/fake_episoden_spieler.h"
#include "features/series/folgen_zeile.h"
#include "features/series/serien_spieler.h"
#include "features/series/series_detail_screen.h"
#include "features/shared/cast_strip.h"
#include "features/shared/player_flaeche.h"
#include "features/shared/vollbild_zurueck.h"
#include "l10n/app_localizations.h"
#include "root/messenger.h"
#include "root/navigator.h"
#include "support/fake_player_controller.h"
#include "support/fake_tmdb.h"
#include "support/gated_calls.h"
#include "support/http_test_server.h"
#include "support/screen_harness.h"
#include "support/work_under_way.h"

#include <QApplication>
#include <QBuffer>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace tolvek;
using namespace tolvek::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

QByteArray coverPng()
{
    QImage bild(400, 600, QImage::Format_RGB32);
    QPainter p(&bild);
    QLinearGradient verlauf(0, 0, 400, 600);
    verlauf.setColorAt(0, QColor(0x20, 0x90, 0x80).lighter(150));
    verlauf.setColorAt(1, QColor(0x10, 0x30, 0x50));
    p.fillRect(bild.rect(), verlauf);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPixelSize(48);
    f.setBold(true);
    p.setFont(f);
    p.drawText(bild.rect(), Qt::AlignCenter, u"NORDLICHT"_s);
    p.end();
    QByteArray bytes;
    QBuffer puffer(&bytes);
    puffer.open(QIODevice::WriteOnly);
    bild.save(&puffer, "PNG");
    return bytes;
}

// Stands in for the engine's picture.
void bildMalen(QWidget *video)
{
    video->setStyleSheet(u"background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #1d4a5c, stop:1 #06141c);"_s);
    video->setAttribute(Qt::WA_StyledBackground);
}

// The bar's controls that show, in the order the arrow keys walk them.
QStringList leistenKnoepfe(PlayerFlaeche *flaeche)
{
    QStringList namen;
    for (QWidget *w = flaeche->steuerung()->nextInFocusChain(); w != flaeche->steuerung(); w = w->nextInFocusChain())
        if (flaeche->steuerung()->isAncestorOf(w) && qobject_cast<QToolButton *>(w) && w->isVisibleTo(flaeche))
            namen << w->objectName();
    return namen;
}

// The next-episode button stands above the bar, clear of it, and inside the picture.
void stehtUeberDerLeiste(PlayerFlaeche *flaeche)
{
    auto *knopf = flaeche->findChild<QPushButton *>(u"naechste-folge"_s);
    ASSERT_TRUE(knopf && knopf->isVisibleTo(flaeche));
    const QRect ring = knopf->parentWidget()->geometry();
    const QRect leiste = flaeche->steuerung()->geometry();
    EXPECT_LE(ring.bottom(), leiste.top()) << "the button never covers the bar";
    EXPECT_TRUE(flaeche->video()->rect().contains(ring));
    for (QWidget *k : flaeche->steuerung()->findChildren<QToolButton *>())
        if (k->isVisibleTo(flaeche)) {
            const QRect r(k->mapTo(flaeche->video(), QPoint()), k->size());
            EXPECT_TRUE(flaeche->video()->rect().contains(r)) << k->objectName().toStdString();
        }
}

// Where `w` lies in its window.
QRect imFenster(const QWidget *w)
{
    return QRect(w->mapTo(w->window(), QPoint()), w->size());
}

Episode seitenFolge(qint64 id, int staffel, int nummer, const QString &titel)
{
    Episode::Fields f;
    f.id = id;
    f.title = titel;
    f.season = staffel;
    f.episodeNumber = nummer;
    f.url = u"http://127.0.0.1:9/series/u/p/%1.mkv"_s.arg(id);
    f.durationSecs = 2700;
    f.releaseDate = QDate(2019, 3, 4).addDays(nummer);
    return Episode(f);
}

/// The page above a first page, with the film-metadata service and the cover on loopback, a real profile store over
/// temporary files and a player whose set-up the test ends.
class SeriesDetailScreenTest : public ::testing::Test
{
protected:
    SeriesDetailScreenTest() = default;
    explicit SeriesDetailScreenTest(ScreenHarness::Tv tv) : h(tv) {}

    void SetUp() override
    {
        setLocalizationScope(h.window(), u"en"_s);
        h.useAppTheme();
        ASSERT_TRUE(tmdb.start());
        ASSERT_TRUE(bilder.start());
        m_config = TmdbConfig::current();
        TmdbConfig::setCurrent(tmdb.config());
        m_schluessel = AppSettings::instance().tmdbApiKey;
        AppSettings::instance().tmdbApiKey = tmdb.key();
        bilder.on("/nordlicht.png", HttpTestServer::Reply{200, coverPng()});
        FskCache::install(&fsk);
        ProfileManager::install(&profile);
        QCoro::waitFor(profile.init());
        tmdb.answer("/search/tv", R"({"results":[{"id":77,"name":"Nordlicht","first_air_date":"2019-03-05"}]})");
        tmdb.answer("/tv/77/content_ratings", R"({"results":[{"iso_3166_1":"DE","rating":"12"}]})");
        tmdb.answer("/tv/77/videos", R"({"results":[{"site":"YouTube","key":"abcdefghijk","type":"Trailer"}]})");
        tmdb.answer("/tv/77/credits", R"({"cast":[{"id":1,"name":"Ana Berg","character":"Lotsin"},
            {"id":2,"name":"Tom Hale","character":"Fischer"},{"id":3,"name":"Lea Sand","character":"Ärztin"}]})");
        SeriesItem::Fields s;
        s.seriesId = 5;
        s.title = u"Nordlicht"_s;
        s.year = 2019;
        s.cover = bilder.baseUrl() + u"/nordlicht.png"_s;
        serie = SeriesItem(s);

        stapel = new QStackedWidget(h.window());
        Navigator::instance().attach(stapel, &h.scheduler(), &h.scheduler().clock);
        Navigator::instance().replaceAll([](QWidget *parent) { return new QWidget(parent); }, 0);
        Messenger::instance().attach(h.window(), &h.scheduler());
        h.show(stapel);
    }
    void TearDown() override
    {
        details.answerOpen(ProviderResult<SeriesDetails>::failed({u"Ende"_s}));
        Messenger::instance().attach(nullptr);
        Navigator::instance().attach(nullptr);
        delete stapel;
        AppSettings::instance().tmdbApiKey = m_schluessel;
        TmdbConfig::setCurrent(m_config);
        FskCache::install(nullptr);
        ProfileManager::install(nullptr);
    }

    void oeffnen()
    {
        Navigator::instance().push([this](QWidget *parent) {
            SeriesDetailUmgebung umgebung;
            umgebung.details = details.fn();
            umgebung.tmdb = TmdbClient(tmdb.key(), tmdb.config(), &h.scheduler());
            umgebung.herunterladen = [this](std::optional<QString>, QList<SeriesEpisode> folgen, std::optional<qint64>,
                                            QString) -> QCoro::Task<SeriesDownloadStart> {
                geladen = folgen;
                co_return SeriesDownloadStart{int(qMin<qsizetype>(folgen.size(), 2)), {}};
            };
            if (mitMotor) {
                umgebung.spielerUmgebung.controller = [this] {
                    auto player = std::make_unique<FakePlayerController>(false);
                    motor = player.get();
                    return player;
                };
                umgebung.spielerUmgebung.clock = &h.scheduler().clock;
                umgebung.spielerUmgebung.adressWahl = &wahl;
                umgebung.spielerUmgebung.frageAdresse = []() -> QCoro::Task<std::optional<bool>> { co_return true; };
            } else {
                umgebung.spieler = &spieler;
            }
            umgebung.scheduler = &h.scheduler();
            seite =
                new SeriesDetailScreen(serie, XtreamClient(XtreamConfig{}), false, false, std::move(umgebung), parent);
            return seite.data();
        });
        h.waitForFrames();
        ASSERT_EQ(Navigator::instance().top(), seite.data());
    }

    // The page with its own player on a fake engine, the details given and the episode `folgenId` clicked.
    void mitMotorSpielen(qint64 folgenId)
    {
        mitMotor = true;
        oeffnen();
        detailsGeben();
        ASSERT_TRUE(QTest::qWaitFor([&] { return seite->state().spielerBereit(); }));
        seite->folgenZeile(folgenId)->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return motor->opened().size() == 1; }));
        h.waitForFrames();
    }

    // The provider lists season 2 before season 1.
    void detailsGeben()
    {
        SeriesDetails d;
        d.plot = u"An einer Küste im hohen Norden verschwindet ein Fischkutter — und mit ihm drei Männer."_s;
        d.releaseDate = QDate(2019, 3, 5);
        d.episodeRunTime = 45;
        d.rating = 8.2;
        d.episodes[2] = {seitenFolge(21, 2, 1, u"Eisgang"_s), seitenFolge(22, 2, 2, u"Polarnacht"_s)};
        d.episodes[1] = {seitenFolge(11, 1, 1, u"Der Kutter"_s), seitenFolge(12, 1, 2, u"Suche im Nebel"_s),
                         seitenFolge(13, 1, 3, u"Die Lotsin"_s)};
        details.answer(0, {d});
        ASSERT_TRUE(QTest::qWaitFor([&] { return seite->state().detailsFertig(); }));
        h.waitForFrames();
    }

    void spaeteJobsAbwarten()
    {
        h.advanceMs(DetailWartezeit::kWarteMs);
        auto *besetzung = seite->findChild<CastStrip *>();
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return seite->state().trailerKey() && seite->state().fsk() &&
                   besetzung->stand() == CastStrip::Stand::gezeigt;
        }));
        ASSERT_TRUE(letWorkUnderWayEnd());
        h.waitForFrames();
    }

    QString text(const char *name) const
    {
        auto *label = seite->findChild<QLabel *>(QString::fromLatin1(name));
        return label && label->isVisibleTo(seite) ? label->text() : QString();
    }
    bool sichtbar(const char *name) const
    {
        auto *w = seite->findChild<QWidget *>(QString::fromLatin1(name));
        return w && w->isVisibleTo(seite);
    }

    ScreenHarness h;
    FakeTmdb tmdb;
    HttpTestServer bilder;
    FskCache fsk;
    ProfileManager profile{h.scheduler().clock, h.scheduler()};
    FakeEpisodenSpieler spieler;
    /// The page makes its own episode player, on a fake engine.
    bool mitMotor = false;
    FakePlayerController *motor = nullptr;
    AdressWahl wahl;
    GatedCalls<qint64, ProviderResult<SeriesDetails>> details;
    QList<SeriesEpisode> geladen;
    SeriesItem serie;
    QStackedWidget *stapel = nullptr;
    QPointer<SeriesDetailScreen> seite;
    TmdbConfig m_config;
    SealedValue m_schluessel;
};

TEST_F(SeriesDetailScreenTest, ShowsTheSeriesWithResumeSeasonsEpisodesAndCastAndDownloadsWithinTheQuota)
{
    QCoro::waitFor(
        profile.saveEpisodeProgress(5, seitenFolge(12, 1, 2, u"Suche im Nebel"_s), 723s, 45min, u"Nordlicht"_s, 2019));
    oeffnen();
    EXPECT_TRUE(sichtbar("serie-laedt")) << "details still loading";
    EXPECT_FALSE(sichtbar("serie-beschreibung"));
    detailsGeben();
    spaeteJobsAbwarten();

    EXPECT_EQ(text("serie-start"), u"Started on 05.03.2019"_s);
    EXPECT_EQ(text("serie-laufzeit-text"), u"~45 min/episode"_s);
    EXPECT_TRUE(sichtbar("serie-fsk"));
    EXPECT_TRUE(sichtbar("serie-bewertung"));
    EXPECT_TRUE(text("serie-beschreibung").startsWith(u"An einer Küste"_s));
    EXPECT_TRUE(sichtbar("serie-trailer"));
    EXPECT_FALSE(sichtbar("serie-keine-folgen"));
    EXPECT_FALSE(sichtbar("serie-video")) << "no episode is current";
    EXPECT_LE(seite->findChild<QWidget *>(u"serie-cover"_s)->height(), qRound(seite->height() * 0.42));
    EXPECT_EQ(seite->findChild<QPushButton *>(u"fortsetzen"_s)->text(), u"Resume: S01E02 Suche im Nebel from 12:03"_s);
    EXPECT_EQ(seite->findChild<QPushButton *>(u"staffel-wahl"_s)->text(), u"Season 1 (3)"_s)
        << "the lowest season first";
    FolgenZeile *zwoelf = seite->folgenZeile(12);
    ASSERT_NE(zwoelf, nullptr);
    EXPECT_EQ(zwoelf->untertitel(), u"06.03.2019 • 45 min • watched until 12:03"_s);
    EXPECT_EQ(zwoelf->zeichen(), FolgenZeile::Zeichen::abspielen);
    EXPECT_EQ(seite->folgenZeile(21), nullptr) << "only the shown season";

    auto *merken = seite->findChild<QToolButton *>(u"merken"_s);
    EXPECT_EQ(merken->toolTip(), u"Save for later"_s);
    merken->click();
    EXPECT_EQ(merken->toolTip(), u"Remove from watchlist"_s);
    EXPECT_EQ(seite->folgenZeile(12), zwoelf) << "a change of the page keeps the rows";

    seite->findChild<QToolButton *>(u"staffel-download"_s)->click();
    QPushButton *staffel = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return staffel = h.window()->findChild<QPushButton *>(u"download-season"_s); }));
    staffel->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Messenger::instance().sichtbarerText().isEmpty(); }));
    EXPECT_EQ(geladen.size(), 3);
    EXPECT_EQ(Messenger::instance().sichtbarerText(),
              L::of(seite).dlLimitPartial(2, 1, AppSettings::instance().downloadsProTag()));
    Messenger::instance().schliessen();
    h.waitForFrames();
    h.hoverSweep();
    EXPECT_EQ(h.savePicture(u"series_detail"_s).size(), ScreenHarness::k720p);
}

// The season choice and the first episode lie in the lower half of the page: a click on the episode plays it once, a
// click on the season choice opens its menu, at once, and the page stays where the hand found it.
TEST_F(SeriesDetailScreenTest, AClickOnALowerControlActsAtOnceAndThePageStays)
{
    spieler.einrichtungBeenden(true);
    oeffnen();
    detailsGeben();
    spaeteJobsAbwarten();
    auto *flaeche = seite->findChild<QScrollArea *>();
    const int stand = flaeche->verticalScrollBar()->value();
    const auto inDerUnterenHaelfte = [flaeche](QWidget *w) {
        const int mitte = w->mapTo(flaeche->viewport(), w->rect().center()).y();
        return mitte > flaeche->viewport()->height() / 2 && mitte < flaeche->viewport()->height();
    };

    ASSERT_TRUE(inDerUnterenHaelfte(seite->folgenZeile(11)));
    h.click(seite->folgenZeile(11));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !spieler.gespielt.isEmpty(); }));
    h.waitForFrames();
    EXPECT_EQ(spieler.gespielt, QList<qint64>{11});
    EXPECT_EQ(flaeche->verticalScrollBar()->value(), stand);

    auto *staffel = seite->findChild<QPushButton *>(u"staffel-wahl"_s);
    ASSERT_TRUE(inDerUnterenHaelfte(staffel));
    h.click(staffel);
    const QWidget *erste = h.window()->findChild<QWidget *>(u"staffel-1"_s);
    EXPECT_TRUE(erste && erste->isVisible()) << "the season menu is open";
    EXPECT_EQ(flaeche->verticalScrollBar()->value(), stand);
    h.savePicture(u"series_detail_after_clicks"_s);
}

TEST_F(SeriesDetailScreenTest, FailedDetailsShowNoEpisodesUnderTheSeriesOwnPlot)
{
    SeriesItem::Fields s;
    s.seriesId = 6;
    s.title = u"Ohne <b>Folgen</b>"_s;
    s.plot = u"Der eigene Text."_s;
    serie = SeriesItem(s);
    oeffnen();
    details.answer(0, ProviderResult<SeriesDetails>::failed({u"Zeitüberschreitung"_s}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return seite->state().detailsFertig(); }));
    h.waitForFrames();
    EXPECT_EQ(text("serie-beschreibung"), u"Der eigene Text."_s);
    EXPECT_EQ(text("serie-keine-folgen"), u"No episodes found."_s);
    EXPECT_EQ(text("serie-start"), u"Year unknown"_s);
    EXPECT_FALSE(sichtbar("serie-staffeln"));
    EXPECT_FALSE(sichtbar("fortsetzen-reihe"));
    EXPECT_EQ(seite->findChild<QLabel *>(u"serie-name"_s)->textFormat(), Qt::PlainText);
}

// A plot of 4 MiB, in the series list and in the details, held the page for tens of seconds.
TEST_F(SeriesDetailScreenTest, AHugePlotShowsItsStart)
{
    QString plot;
    while (plot.size() < 4 * 1024 * 1024)
        plot += u"An einer Küste im hohen Norden verschwindet ein Kutter. "_s;
    const QByteArray text = plot.toUtf8();
    serie = parseSeriesList(ParseJob{R"([{"series_id":5,"name":"Nordlicht","plot":")" + text + R"("}])",
                                     u"http://127.0.0.1:9"_s, u"u"_s, u"p"_s})
                .value.first();
    oeffnen();
    details.answer(0, readSeriesDetails(R"({"info":{"plot":")" + text + R"("},
        "episodes":{"1":[{"id":"11","episode_num":1,"title":"Der Kutter"}]}})",
                                        XtreamConfig{.baseUrl = u"http://127.0.0.1:9"_s}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return seite->state().detailsFertig(); }));
    h.waitForFrames();
    const QString beschreibung = this->text("serie-beschreibung");
    EXPECT_TRUE(beschreibung.startsWith(u"An einer Küste"_s)) << beschreibung.left(80).toStdString();
    EXPECT_LE(beschreibung.size(), kBeschreibungHoechstens + 1);
    EXPECT_TRUE(sichtbar("serie-staffeln"));
    h.savePicture(u"series_detail_long_plot"_s);
}

TEST_F(SeriesDetailScreenTest, ALongSeasonIsBuiltOverSeveralFramesAndEveryRowArrives)
{
    oeffnen();
    SeriesDetails d;
    for (int i = 1; i <= 300; ++i)
        d.episodes[1] << seitenFolge(1000 + i, 1, i, u"Folge %1"_s.arg(i));
    details.answer(0, {d});
    ASSERT_TRUE(QTest::qWaitFor([&] { return seite->state().detailsFertig(); }));
    EXPECT_NE(seite->folgenZeile(1001), nullptr) << "the first rows at once";
    EXPECT_EQ(seite->folgenZeile(1300), nullptr) << "the last ones later";
    h.waitForFrames();
    ASSERT_NE(seite->folgenZeile(1300), nullptr);
    EXPECT_EQ(seite->folgenZeile(1300)->untertitel(), u"29.12.2019 • 45 min"_s);
    EXPECT_EQ(seite->findChild<QPushButton *>(u"staffel-wahl"_s)->text(), u"Season 1 (300)"_s);
}

// One click on the position slider seeks the episode to the point clicked, in full screen and in the page, and the
// page stays where it is.
TEST_F(SeriesDetailScreenTest, AClickOnThePositionSliderSeeksThereInFullScreenAndInThePage)
{
    mitMotorSpielen(12);
    bildMalen(seite->findChild<QWidget *>(u"fake-video"_s));
    motor->sendPlaying(true);
    motor->sendDuration(45min);
    motor->sendPosition(12min);
    // The time display follows the reports at most twice a second.
    h.advanceMs(600);
    h.window()->setWindowState(Qt::WindowNoState);
    h.window()->resize(ScreenHarness::k720p);
    h.waitForFrames();
    auto *zeitleiste = seite->findChild<PlayerFlaeche *>()->findChild<QSlider *>(u"timebar"_s);
    auto *flaeche = seite->findChild<QScrollArea *>(u"serie-flaeche"_s);
    const auto klickBei = [&](double anteil) {
        motor->calls->clear();
        h.click(zeitleiste, QPoint(qRound(anteil * zeitleiste->width()), zeitleiste->height() / 2));
        const QStringList seeks = motor->calls->filter(u"seek "_s);
        ASSERT_EQ(seeks.size(), 1);
        EXPECT_NEAR(seeks.first().mid(5).toLongLong(), anteil * 2'700'000, 54'000);
    };

    ASSERT_TRUE(seite->spieler()->vollbild());
    klickBei(0.75);
    h.savePicture(u"series_player_seek_click_fullscreen"_s);

    h.press(Qt::Key_Escape);
    h.waitForFrames();
    ASSERT_FALSE(seite->spieler()->vollbild());
    const int stand = flaeche->verticalScrollBar()->value();
    klickBei(0.3);
    EXPECT_EQ(flaeche->verticalScrollBar()->value(), stand);
    h.savePicture(u"series_player_seek_click_inline"_s);
}

class SeriesDetailScreenTvTest : public SeriesDetailScreenTest
{
protected:
    SeriesDetailScreenTvTest() : SeriesDetailScreenTest(ScreenHarness::kTv) {}
};

TEST_F(SeriesDetailScreenTvTest, TheRemoteGoesFromResumeToSeasonAndEpisodesPlaysOneAndOpensTheMenus)
{
    QCoro::waitFor(
        profile.saveEpisodeProgress(5, seitenFolge(12, 1, 2, u"Suche im Nebel"_s), 723s, 45min, u"Nordlicht"_s, 2019));
    spieler.einrichtungBeenden(true);
    oeffnen();
    detailsGeben();
    spaeteJobsAbwarten();
    EXPECT_EQ(h.focusLabel().toStdString(), "fortsetzen");

    h.press(Qt::Key_Down);
    EXPECT_EQ(h.focusLabel().toStdString(), "staffel-wahl");
    h.press(Qt::Key_Down);
    EXPECT_EQ(h.focusLabel().toStdString(), "folge-11");
    h.press(Qt::Key_Down);
    EXPECT_EQ(h.focusLabel().toStdString(), "folge-12");
    h.advanceMs(300);
    EXPECT_EQ(h.savePicture(u"series_detail_tv"_s).size(), ScreenHarness::kTvScreen);
    h.press(Qt::Key_Select);
    EXPECT_TRUE(QTest::qWaitFor([&] { return spieler.gespielt == QList<qint64>{12}; }));
    h.waitForFrames();
    EXPECT_EQ(seite->folgenZeile(12)->zeichen(), FolgenZeile::Zeichen::spielt);
    EXPECT_FALSE(sichtbar("fortsetzen-reihe")) << "the resume button names the episode in the player";

    h.press(Qt::Key_Up);
    h.press(Qt::Key_Up);
    EXPECT_EQ(h.focusLabel().toStdString(), "staffel-wahl");
    h.press(Qt::Key_Return);
    EXPECT_EQ(h.focusLabel().toStdString(), "staffel-1");
    h.press(Qt::Key_Down);
    h.press(Qt::Key_Return);
    h.waitForFrames();
    EXPECT_EQ(seite->findChild<QPushButton *>(u"staffel-wahl"_s)->text(), u"Season 2 (2)"_s);
    EXPECT_NE(seite->folgenZeile(21), nullptr);

    h.press(Qt::Key_Right);
    EXPECT_EQ(h.focusLabel().toStdString(), "staffel-download");
    h.press(Qt::Key_Enter);
    EXPECT_EQ(h.focusLabel().toStdString(), "download-season");
    h.press(Qt::Key_Escape);
    EXPECT_EQ(h.focusLabel().toStdString(), "staffel-download");
    EXPECT_TRUE(geladen.isEmpty());
    EXPECT_EQ(Navigator::instance().top(), seite.data()) << "Back closed the menu, not the page";

    h.press(Qt::Key_Escape);
    EXPECT_EQ(Navigator::instance().depth(), 1);
}

// On a television the page opens with the remote on its first control, the resume button or the season choice; the
// view shows the series' title whole at its top and that control whole below it, however far the season runs on
// below. "series_detail_open_tv.png" and "series_detail_open_resume_tv.png".
class SeriesDetailOpensTvTest : public SeriesDetailScreenTvTest, public ::testing::WithParamInterface<bool>
{};

TEST_P(SeriesDetailOpensTvTest, TheTitleShowsWholeAboveTheFirstControl)
{
    const bool fortsetzen = GetParam();
    QList<Episode> staffel;
    for (int nummer = 1; nummer <= 12; ++nummer)
        staffel << seitenFolge(100 + nummer, 1, nummer, u"Folge %1"_s.arg(nummer));
    if (fortsetzen)
        QCoro::waitFor(profile.saveEpisodeProgress(5, staffel.at(4), 723s, 45min, u"Nordlicht"_s, 2019));
    spieler.einrichtungBeenden(true);
    oeffnen();
    SeriesDetails d;
    d.plot = u"An einer Küste im hohen Norden verschwindet ein Fischkutter."_s;
    d.releaseDate = QDate(2019, 3, 5);
    d.episodeRunTime = 45;
    d.episodes[1] = staffel;
    details.answer(0, {d});
    ASSERT_TRUE(QTest::qWaitFor([&] { return seite->state().detailsFertig(); }));
    h.waitForFrames();
    h.advanceMs(300);

    const QString fokus = fortsetzen ? u"fortsetzen"_s : u"staffel-wahl"_s;
    ASSERT_EQ(h.focusLabel(), fokus);
    auto *flaeche = seite->findChild<QScrollArea *>();
    ASSERT_GT(flaeche->verticalScrollBar()->maximum(), 0) << "the page is longer than the view";
    const auto ganzZuSehen = [&](QWidget *w) {
        return flaeche->viewport()->rect().contains(QRect(w->mapTo(flaeche->viewport(), QPoint()), w->size()));
    };
    EXPECT_TRUE(ganzZuSehen(seite->findChild<QLabel *>(u"serie-name"_s))) << "the title shows whole";
    EXPECT_TRUE(ganzZuSehen(seite->findChild<QWidget *>(fokus)->parentWidget())) << "and the ring below it";
    h.savePicture(fortsetzen ? u"series_detail_open_resume_tv"_s : u"series_detail_open_tv"_s);

    h.press(Qt::Key_Down);
    h.press(Qt::Key_Down);
    EXPECT_TRUE(ganzZuSehen(QApplication::focusWidget()->parentWidget())) << "the keys go on as before";
}

INSTANTIATE_TEST_SUITE_P(Start, SeriesDetailOpensTvTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return info.param ? "OnTheResumeButton" : "OnTheSeasonChoice";
                         });

TEST_F(SeriesDetailScreenTest, AnEpisodePlaysFullScreenOffersTheNextAndTheExitKeyFirstDismissesTheOffer)
{
    ASSERT_NO_FATAL_FAILURE(mitMotorSpielen(12));
    EXPECT_FALSE(sichtbar("serie-leiste")) << "full screen";
    EXPECT_TRUE(h.window()->windowState() & Qt::WindowFullScreen) << "the window too, as for films";
    motor->sendPlaying(true);
    motor->sendDuration(45min);
    motor->sendPosition(41min + 30s);
    h.advanceMs(300);
    EXPECT_EQ(h.focusLabel().toStdString(), "naechste-folge");
    // The offscreen platform's screen is not the harness's: the picture is taken at the harness's size.
    h.window()->setWindowState(Qt::WindowNoState);
    h.window()->resize(ScreenHarness::k720p);
    h.waitForFrames();
    h.hoverSweep();
    EXPECT_EQ(h.savePicture(u"series_player"_s).size(), ScreenHarness::k720p);

    h.press(Qt::Key_Escape);
    EXPECT_FALSE(seite->spieler()->zeigeNaechsteFolge()) << "the exit key dismisses the offer";
    EXPECT_EQ(h.focusLabel().toStdString(), "video");
    h.press(Qt::Key_Back);
    h.waitForFrames();
    EXPECT_TRUE(sichtbar("serie-leiste")) << "the back gesture leaves full screen";
    EXPECT_TRUE(seite->spieler()->aktuelleFolge());
    seite->spieler()->setVollbild(true);
    h.waitForFrames();
    EXPECT_FALSE(sichtbar("serie-leiste"));
    seite->findChild<VollbildZurueck *>()->backButton()->click();
    h.waitForFrames();
    EXPECT_TRUE(sichtbar("serie-leiste")) << "full screen ends";
    EXPECT_TRUE(sichtbar("serie-video")) << "the episode plays on in the page";
    EXPECT_EQ(seite->folgenZeile(12)->zeichen(), FolgenZeile::Zeichen::spielt);
    EXPECT_EQ(motor->calls->count(u"stop"_s), 0);
}

TEST_F(SeriesDetailScreenTvTest, OkPlaysTheRowOkOnTheOfferPlaysTheNextAndBackStopsOnItsRow)
{
    mitMotor = true;
    oeffnen();
    detailsGeben();
    ASSERT_TRUE(QTest::qWaitFor([&] { return seite->state().spielerBereit(); }));
    h.waitForFrames();
    EXPECT_EQ(h.focusLabel().toStdString(), "staffel-wahl");
    h.press(Qt::Key_Down);
    EXPECT_EQ(h.focusLabel().toStdString(), "folge-11");
    h.press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return motor->opened().size() == 1; }));
    h.advanceMs(300);
    EXPECT_EQ(h.focusLabel().toStdString(), "video");
    motor->sendPlaying(true);
    motor->sendDuration(45min);
    motor->sendPosition(42min);
    h.advanceMs(300);
    EXPECT_EQ(h.focusLabel().toStdString(), "naechste-folge");
    EXPECT_EQ(h.savePicture(u"series_player_tv"_s).size(), ScreenHarness::kTvScreen);

    h.press(Qt::Key_Select);
    ASSERT_TRUE(QTest::qWaitFor([&] { return motor->opened().size() == 2; }));
    EXPECT_TRUE(motor->opened().last().endsWith(u"/12.mkv"_s));
    EXPECT_TRUE(profile.episodeFinished(11)) << "the offer marks the episode watched";
    h.advanceMs(300);
    EXPECT_EQ(h.focusLabel().toStdString(), "video");
    auto *zurueck = seite->findChild<VollbildZurueck *>();
    ASSERT_NE(zurueck, nullptr);
    EXPECT_TRUE(zurueck->isVisibleTo(seite)) << "the back bar of full screen";
    EXPECT_TRUE(zurueck->findChild<QLabel *>()->text().startsWith(u"Suche im"_s)) << "with the episode's title";
    h.press(Qt::Key_Select);
    EXPECT_TRUE(QTest::qWaitFor([&] { return motor->calls->contains(u"playOrPause"_s); })) << "OK pauses";

    h.press(Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !seite->spieler()->aktuelleFolge(); }));
    h.advanceMs(300);
    EXPECT_EQ(h.focusLabel().toStdString(), "folge-12") << "Back stops, the focus on the episode's row";
    EXPECT_TRUE(sichtbar("serie-leiste"));
    EXPECT_EQ(Navigator::instance().top(), seite.data());

    // The season's last episode moves on into the next season; Back then shows that season with the row focused.
    h.press(Qt::Key_Down);
    EXPECT_EQ(h.focusLabel().toStdString(), "folge-13");
    h.press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return motor->opened().size() == 3; }));
    h.advanceMs(300);
    motor->sendPlaying(true);
    motor->sendDuration(45min);
    motor->sendPosition(42min);
    h.advanceMs(300);
    EXPECT_EQ(h.focusLabel().toStdString(), "naechste-folge");
    h.press(Qt::Key_Select);
    ASSERT_TRUE(QTest::qWaitFor([&] { return motor->opened().size() == 4; }));
    EXPECT_TRUE(motor->opened().last().endsWith(u"/21.mkv"_s));
    h.advanceMs(300);
    h.press(Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !seite->spieler()->aktuelleFolge(); }));
    h.advanceMs(300);
    EXPECT_EQ(seite->state().gezeigteStaffel(), 2);
    EXPECT_EQ(h.focusLabel().toStdString(), "folge-21") << "the stopped episode's row, in its season";
    ASSERT_TRUE(QApplication::focusWidget() && QApplication::focusWidget()->isVisible());
    EXPECT_EQ(h.savePicture(u"series_next_season_back_tv"_s).size(), ScreenHarness::kTvScreen);
    // The page answers the remote again.
    h.press(Qt::Key_Down);
    EXPECT_EQ(h.focusLabel().toStdString(), "folge-22");
    h.press(Qt::Key_Up);
    h.press(Qt::Key_Up);
    EXPECT_EQ(h.focusLabel().toStdString(), "staffel-wahl");
}

TEST_F(SeriesDetailScreenTest, TheBarOffersTheNextEpisodeWithoutMarkingTheCurrentAndHidesIntoItsRow)
{
    ASSERT_NO_FATAL_FAILURE(mitMotorSpielen(11));
    auto *flaeche = seite->findChild<PlayerFlaeche *>();
    ASSERT_NE(flaeche, nullptr);
    bildMalen(seite->findChild<QWidget *>(u"fake-video"_s));
    EXPECT_EQ(leistenKnoepfe(flaeche),
              (QStringList{u"player-anfang"_s, u"player-zurueckspulen"_s, u"play-btn"_s, u"player-vorspulen"_s,
                           u"player-ende"_s, u"player-naechste-folge"_s, u"player-stopp"_s, u"track-audio"_s,
                           u"track-untertitel"_s, u"volume-knopf"_s, u"player-vollbild"_s}))
        << "no quality or download control";

    // The bar's control plays the next episode and leaves the current one unwatched.
    motor->sendPlaying(true);
    motor->sendDuration(45min);
    motor->sendPosition(10min);
    h.waitForFrames();
    flaeche->findChild<QToolButton *>(u"player-naechste-folge"_s)->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return motor->opened().size() == 2; }));
    EXPECT_TRUE(motor->opened().last().endsWith(u"/12.mkv"_s));
    EXPECT_FALSE(profile.episodeFinished(11));
    EXPECT_EQ(profile.episodeProgressFor(11)->position(), 10min);

    motor->sendPlaying(true);
    motor->sendDuration(45min);
    motor->sendPosition(41min + 30s);
    h.advanceMs(300);
    EXPECT_EQ(h.focusLabel().toStdString(), "naechste-folge");
    EXPECT_TRUE(flaeche->leiste().sichtbar());
    h.window()->setWindowState(Qt::WindowNoState);
    h.window()->resize(ScreenHarness::k720p);
    h.waitForFrames();
    stehtUeberDerLeiste(flaeche);
    h.hoverSweep();
    EXPECT_EQ(h.savePicture(u"series_player_controls"_s).size(), ScreenHarness::k720p);

    // The offer goes with the first exit key; the second leaves full screen and the episode plays on in the page.
    h.press(Qt::Key_Escape);
    EXPECT_EQ(h.focusLabel().toStdString(), "video");
    h.press(Qt::Key_Escape);
    h.waitForFrames();
    EXPECT_TRUE(sichtbar("serie-video"));
    EXPECT_TRUE(seite->spieler()->aktuelleFolge());
    h.press(Qt::Key_Down);
    EXPECT_EQ(h.focusLabel().toStdString(), "play-btn");
    h.advanceMs(PlayerLeisteState::kAusblendenMs);
    EXPECT_FALSE(flaeche->leiste().sichtbar());
    EXPECT_EQ(h.focusLabel().toStdString(), "folge-12") << "the hidden bar hands the focus to the episode's row";

    // Switched off, the offer leaves the bar too.
    AppSettings::instance().naechsteFolgeAus = true;
    flaeche->leiste().showControls();
    motor->sendPosition(41min + 31s);
    h.waitForFrames();
    EXPECT_FALSE(leistenKnoepfe(flaeche).contains(u"player-naechste-folge"_s));
    AppSettings::instance().naechsteFolgeAus = false;
}

TEST_F(SeriesDetailScreenTvTest, TheRemoteShowsTheBarTheNextButtonAboveItAndTheExitKeyHidesItThenEnds)
{
    mitMotor = true;
    oeffnen();
    detailsGeben();
    ASSERT_TRUE(QTest::qWaitFor([&] { return seite->state().spielerBereit(); }));
    h.waitForFrames();
    h.press(Qt::Key_Down);
    ASSERT_EQ(h.focusLabel().toStdString(), "folge-11");
    h.press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return motor->opened().size() == 1; }));
    h.advanceMs(300);
    auto *flaeche = seite->findChild<PlayerFlaeche *>();
    ASSERT_NE(flaeche, nullptr);
    bildMalen(seite->findChild<QWidget *>(u"fake-video"_s));
    motor->sendPlaying(true);
    motor->sendDuration(45min);
    motor->sendPosition(40min);
    h.advanceMs(PlayerLeisteState::kAusblendenMs);
    EXPECT_FALSE(flaeche->leiste().sichtbar()) << "5 s after the start while playing";
    EXPECT_EQ(h.focusLabel().toStdString(), "video");

    h.press(Qt::Key_Down);
    EXPECT_TRUE(flaeche->leiste().sichtbar());
    EXPECT_EQ(h.focusLabel().toStdString(), "play-btn");
    h.press(Qt::Key_Right);
    h.advanceMs(4'000);
    EXPECT_TRUE(flaeche->leiste().sichtbar()) << "every key in the bar keeps it";
    EXPECT_EQ(h.focusLabel().toStdString(), "player-vorspulen");
    motor->sendPosition(42min);
    h.advanceMs(300);
    EXPECT_EQ(h.focusLabel().toStdString(), "naechste-folge");
    EXPECT_TRUE(flaeche->leiste().sichtbar());
    stehtUeberDerLeiste(flaeche);
    QSet<int> reihen;
    for (QToolButton *k : flaeche->steuerung()->findChildren<QToolButton *>())
        if (k->isVisibleTo(flaeche))
            reihen << k->mapTo(flaeche, QPoint()).y();
    EXPECT_GE(reihen.size(), 2) << "the buttons wrap onto two rows on 960 pixels";
    EXPECT_EQ(h.savePicture(u"series_player_controls_tv"_s).size(), ScreenHarness::kTvScreen);

    h.advanceMs(PlayerLeisteState::kAusblendenMs);
    EXPECT_FALSE(flaeche->leiste().sichtbar());
    EXPECT_EQ(h.focusLabel().toStdString(), "naechste-folge") << "the offer keeps its focus when the bar goes";

    h.press(Qt::Key_Escape);
    EXPECT_FALSE(seite->findChild<QPushButton *>(u"naechste-folge"_s)->isVisibleTo(seite));
    EXPECT_EQ(h.focusLabel().toStdString(), "video");
    EXPECT_TRUE(seite->spieler()->aktuelleFolge());
    h.press(Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !seite->spieler()->aktuelleFolge(); })) << "on a TV the episode ends";
    h.advanceMs(300);
    EXPECT_EQ(h.focusLabel().toStdString(), "folge-11");
}

// The episode plays in the page's slot after full screen: the picture lies exactly on the slot however the page
// scrolls and the window changes, and however full screen was left.
TEST_F(SeriesDetailScreenTest, BackFromFullScreenThePictureKeepsToItsSlotThroughScrollAndResize)
{
    mitMotor = true;
    oeffnen();
    detailsGeben();
    ASSERT_TRUE(QTest::qWaitFor([&] { return seite->state().spielerBereit(); }));
    auto *flaeche = seite->findChild<QScrollArea *>(u"serie-flaeche"_s);
    h.wheel(flaeche->viewport());
    h.waitForFrames();
    ASSERT_GT(flaeche->verticalScrollBar()->value(), 0) << "down to the rows, as a hand does";
    QTest::mouseClick(seite->folgenZeile(12), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return motor->opened().size() == 1; }));
    h.waitForFrames();
    auto *bild = seite->findChild<QWidget *>(u"fake-video"_s);
    bildMalen(bild);
    motor->sendPlaying(true);
    motor->sendDuration(45min);
    motor->sendPosition(41min + 30s);
    h.advanceMs(300);
    auto *platz = seite->findChild<QWidget *>(u"serie-video"_s);
    const auto imPlatz = [&](const char *wann) {
        h.waitForFrames();
        ASSERT_TRUE(platz->isVisible()) << wann;
        EXPECT_EQ(imFenster(bild), imFenster(platz)) << wann;
    };

    // The first Escape dismisses the next-episode offer, the second leaves full screen.
    h.press(Qt::Key_Escape);
    h.press(Qt::Key_Escape);
    EXPECT_FALSE(seite->spieler()->vollbild());
    imPlatz("back from full screen");
    h.savePicture(u"series_detail_inline_after_fullscreen"_s);
    h.wheel(flaeche->viewport(), 120);
    imPlatz("after a wheel step up");
    h.window()->resize(1100, 640);
    imPlatz("after a resize");

    // Full screen again by the bar's button, left by the back bar's button.
    auto *flaecheSpieler = seite->findChild<PlayerFlaeche *>();
    flaecheSpieler->leiste().showControls();
    h.waitForFrames();
    QTest::mouseClick(flaecheSpieler->findChild<QToolButton *>(u"player-vollbild"_s), Qt::LeftButton);
    h.waitForFrames();
    ASSERT_TRUE(seite->spieler()->vollbild());
    QTest::mouseClick(seite->findChild<VollbildZurueck *>()->backButton(), Qt::LeftButton);
    imPlatz("back by the back bar");
    h.wheel(flaeche->viewport());
    imPlatz("after a wheel step down");
}

// On a television the bar's full-screen button is the road to the page's slot (Back ends the episode there).
TEST_F(SeriesDetailScreenTvTest, TheBarsFullScreenButtonPutsThePictureIntoItsSlot)
{
    mitMotor = true;
    oeffnen();
    detailsGeben();
    ASSERT_TRUE(QTest::qWaitFor([&] { return seite->state().spielerBereit(); }));
    h.waitForFrames();
    h.press(Qt::Key_Down);
    ASSERT_EQ(h.focusLabel().toStdString(), "folge-11");
    h.press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return motor->opened().size() == 1; }));
    h.advanceMs(300);
    auto *bild = seite->findChild<QWidget *>(u"fake-video"_s);
    bildMalen(bild);
    motor->sendPlaying(true);
    motor->sendDuration(45min);
    motor->sendPosition(10min);
    h.press(Qt::Key_Down);
    for (int i = 0; i < 15 && h.focusLabel() != u"player-vollbild"_s; ++i)
        h.press(Qt::Key_Right);
    ASSERT_EQ(h.focusLabel().toStdString(), "player-vollbild");
    h.press(Qt::Key_Return);
    h.advanceMs(300);
    ASSERT_FALSE(seite->spieler()->vollbild());
    auto *platz = seite->findChild<QWidget *>(u"serie-video"_s);
    ASSERT_TRUE(platz->isVisible());
    EXPECT_EQ(imFenster(bild), imFenster(platz));
    h.savePicture(u"series_detail_inline_tv"_s);
    h.press(Qt::Key_Down);
    h.press(Qt::Key_Down);
    h.advanceMs(300);
    EXPECT_EQ(imFenster(bild), imFenster(platz)) << "after the page moved on";
}

} // namespace
