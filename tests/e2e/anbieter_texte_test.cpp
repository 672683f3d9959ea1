// The whole program against a provider whose texts are odd but possible: a channel named between a right-to-left
// override and its end, a film named on two lines, and film details with a plot of 4 MiB. The channel reads in its
// order in the live list, and the film's page opens with its title on one line and the plot's start.

#include "core/utils/capped_text.h"
#include "features/home/home_shell.h"
#include "features/home/rail_order.h"
#include "features/live/live_channel_list.h"
#include "features/live/live_screen.h"
#include "features/live/live_screen_state.h"
#include "features/vod/vod_detail_screen.h"
#include "features/vod/vod_detail_state.h"
#include "features/vod/vod_list_screen.h"
#include "root/navigator.h"
#include "support/display_run.h"
#include "support/ganzer_weg_programm.h"
#include "support/temp_app_root.h"

#include <QElapsedTimer>
#include <QLabel>

#include <gtest/gtest.h>

using namespace tolvek;
using namespace tolvek::test;
using namespace Qt::StringLiterals;

namespace {

// Set in the child that walks on the display.
constexpr char kAnbieterTexteKind[] = "TOLVEK_ANBIETER_TEXTE_KIND";

QByteArray markierteKanaele()
{
    return R"([{"num":1,"name":"\u202eKANAL1001\u202d","stream_id":1,"category_id":"1"},
               {"num":2,"name":"Kanal 0002","stream_id":2,"category_id":"1"}])";
}

QByteArray filmAufZweiZeilen()
{
    return R"([{"num":1,"name":"Tiefsee\r\nDirector's Cut","stream_id":5001,"year":"2021","category_id":"100",
                "container_extension":"ts"}])";
}

QByteArray filmMitLangemInhalt()
{
    QByteArray plot;
    while (plot.size() < 4 * 1024 * 1024)
        plot += "Eine Forscherin folgt einem Signal aus der Tiefe. ";
    return R"({"info":{"plot":")" + plot + R"(","genre":"Abenteuer","releasedate":"2021-03-05","duration_secs":5400}})";
}

// In the child: the program on the stored account, the live list, and the film's page, reached by the desktop keys.
void anbieterTexteWeg()
{
    // No stream is played on this walk.
    GanzerWegAnbieter anbieter(QByteArray(), 1, 2);
    ASSERT_TRUE(anbieter.start());
    anbieter.api().answer(u"get_live_streams"_s, markierteKanaele());
    anbieter.api().answer(u"get_vod_streams"_s, filmAufZweiZeilen());
    anbieter.api().answer(u"get_vod_info"_s, filmMitLangemInhalt());
    ASSERT_NO_FATAL_FAILURE(einstellungenSpeichern({{u"sourceKind"_s, u"xtream"_s},
                                                    {u"xtreamHost"_s, anbieter.baseUrl()},
                                                    {u"xtreamUsername"_s, kGanzerWegNutzer},
                                                    {u"xtreamPassword"_s, kGanzerWegPasswort},
                                                    {u"tmdbHintShown"_s, true}}));
    schluesselAusDerWurzel();
    GanzerWegProgramm p;
    ASSERT_TRUE(p.starten());
    HomeShell *shell = vomSplashAufLive(p);
    ASSERT_TRUE(shell);
    auto *live = qobject_cast<LiveScreen *>(shell->bildschirm(Bereich::live));
    ASSERT_TRUE(live);
    ASSERT_TRUE(p.warte([&] { return live->state()->stand() == LiveScreenState::Stand::geladen; }));
    const LiveChannelModel *zeilen = live->list()->channels();
    ASSERT_EQ(zeilen->rowCount(), 2);
    EXPECT_EQ(zeilen->index(0, 0).data().toString(), u"KANAL1001"_s);
    p.bild(u"e2e_marked_channel_name"_s);

    // Over the navigation bar to the films, and the first film's page.
    ASSERT_TRUE(p.hin(u"nav-search"_s, Qt::Key_Tab)) << GanzerWegProgramm::fokus().toStdString();
    ASSERT_TRUE(p.hin(u"nav-vod"_s, Qt::Key_Right)) << GanzerWegProgramm::fokus().toStdString();
    p.taste(Qt::Key_Return);
    ASSERT_TRUE(p.warte([&] { return shell->current() == Bereich::vod; }));
    auto *filme = qobject_cast<VodListScreen *>(shell->bildschirm(Bereich::vod));
    ASSERT_TRUE(filme);
    ASSERT_TRUE(p.warte([&] { return filme->state()->stand() == VodListState::Stand::geladen; }));
    ASSERT_TRUE(p.hin(u"film-0"_s, Qt::Key_Tab)) << GanzerWegProgramm::fokus().toStdString();
    QElapsedTimer uhr;
    uhr.start();
    p.taste(Qt::Key_Return);
    VodDetailScreen *seite = nullptr;
    ASSERT_TRUE(p.warte([&] {
        seite = qobject_cast<VodDetailScreen *>(Navigator::instance().top());
        return seite && seite->state().detailsFertig();
    }));
    p.frames();
    std::fprintf(stderr, "[texte] die filmseite stand nach %lld ms\n", uhr.elapsed());
    auto *titel = seite->findChild<QLabel *>(u"vod-titel"_s);
    ASSERT_TRUE(titel);
    EXPECT_EQ(titel->text(), u"Tiefsee Director's Cut"_s);
    EXPECT_LT(titel->heightForWidth(titel->width()), 2 * titel->fontMetrics().lineSpacing());
    const QString beschreibung = seite->findChild<QLabel *>(u"vod-beschreibung"_s)->text();
    EXPECT_TRUE(beschreibung.startsWith(u"Eine Forscherin folgt"_s));
    EXPECT_LE(beschreibung.size(), kBeschreibungHoechstens + 1);
    p.bild(u"e2e_film_long_plot"_s);
    p.taste(Qt::Key_Escape);
    ASSERT_TRUE(p.warte([] { return GanzerWegProgramm::oben() == u"HomeShell"_s; }));
    EXPECT_TRUE(p.beenden()) << "the event loop does not end with 0";
}

} // namespace

TEST(AnbieterTexte, AMarkedChannelNameReadsInOrderAndAFilmWithAHugePlotOpensWithItsTitleOnOneLine)
{
    if (qEnvironmentVariableIsSet(kAnbieterTexteKind))
        return anbieterTexteWeg();
    TempAppRoot wurzel;
    const DisplayRun lauf = runOnDisplay(kAnbieterTexteKind, {}, {1280, 720});
    if (lauf.skipped)
        GTEST_SKIP() << lauf.output.toStdString();
    EXPECT_TRUE(lauf.passed) << lauf.output.toStdString();
}
