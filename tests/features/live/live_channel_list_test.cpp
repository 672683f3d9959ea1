/*
 * Runs the live channel list inside a shown page and drives it by keys and mouse clicks, then
 * reads the result from the focus label, the favourites, the signals and the pixels. SetUp builds
 * three rows, the middle one a bundle of two variants. A right key reaches the list through the
 * FocusWrap; the list first steps onto the row's star and moves on only from there, through the
 * callback that counts m_weiter.
 */
#include "core/epg/epg_repository.h"
#include "core/epg/epg_vorrat.h"
#include "core/profiles/profile_manager.h"
#include "features/live/live_channel_list.h"
#include "features/shared/focus_wrap.h"
#include "support/gated_calls.h"
#include "support/screen_harness.h"

#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace tolvek;
using namespace Qt::StringLiterals;

namespace {

using Guide = ProviderResult<QList<EpgEntry>>;

LiveChannel listenKanal(qint64 id, const QString &name)
{
    return LiveChannel({.streamId = id, .name = name, .url = u"http://127.0.0.1:9/%1"_s.arg(id)});
}

class LiveChannelListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ProfileManager::install(&m_profiles);
        auto *page = new QWidget;
        m_list = new LiveChannelList(m_epg, h.scheduler(), h.scheduler().clock);
        auto *wrap = new FocusWrap(m_list, page, h.scheduler().clock);
        wrap->setRightEdge([this] { m_list->rechterRand(); });
        m_list->setRechterRand([this] { ++m_weiter; });
        auto *layout = new QVBoxLayout(page);
        layout->addWidget(wrap);
        // The best variant stands first and is also the row's channel, so this row takes the focus
        // label 21, not 20.
        const ChannelBundle arte{{listenKanal(21, u"Arte FHD"_s), listenKanal(20, u"Arte HD"_s)}};
        m_list->channels()->setRows(LiveRowList({LiveRow{listenKanal(1, u"Das Erste"_s), std::nullopt},
                                                 LiveRow{arte.variants.first(), arte},
                                                 LiveRow{listenKanal(3, u"ZDF"_s), std::nullopt}}));
        h.show(page);
        // Into the page as a keyboard enters it: the list is its first stop.
        h.press(Qt::Key_Tab);
    }
    void TearDown() override
    {
        // Answers guide requests still held at the gate with an empty result; after that the
        // pointer to m_profiles is taken back, since the object dies with the fixture.
        m_fetch.answerOpen(Guide{});
        ProfileManager::install(nullptr);
    }

    QPoint mitteVon(const QRect &rect) const { return rect.center(); }

    // The order of declaration matters: the harness supplies the scheduler and clock the others
    // are built with, and m_epg must follow m_vorrat, m_revision and m_fetch, which it takes.
    test::ScreenHarness h;
    Observable<int> m_revision{0};
    EpgVorrat m_vorrat{&h.scheduler().clock, &h.scheduler()};
    test::GatedCalls<qint64, Guide> m_fetch;
    EpgRepository m_epg{m_vorrat, m_revision, &h.scheduler().clock, m_fetch.fn()};
    ProfileManager m_profiles{h.scheduler().clock, h.scheduler()};
    LiveChannelList *m_list = nullptr;
    int m_weiter = 0;
};

TEST_F(LiveChannelListTest, TheStarIsASecondStopOfTheRow)
{
    ASSERT_EQ(h.focusLabel(), u"1"_s);
    h.press(Qt::Key_Down);
    EXPECT_EQ(h.focusLabel(), u"21"_s);
    h.press(Qt::Key_Right);
    EXPECT_EQ(h.focusLabel(), u"live-stern"_s);
    EXPECT_EQ(m_weiter, 0);
    h.press(Qt::Key_Right);
    EXPECT_EQ(m_weiter, 1) << "from the star on to the screen's right edge";

    h.press(Qt::Key_Select);
    EXPECT_EQ(m_profiles.favoritesFor(), (QList<qint64>{21})) << "OK on a bundle's star marks its best variant";
    const QRect stern = LiveChannelDelegate::sternRect(m_list->visualRect(m_list->channels()->index(1)), Qt::LeftToRight);
    const QImage bild = m_list->viewport()->grab().toImage();
    // Amber under the star ring's light veil: far more red than blue, unlike the grey outline.
    bool amber = false;
    // Stops at the first amber pixel. QRect's right() and bottom() still lie inside the rectangle,
    // hence <=.
    for (int x = stern.left(); x <= stern.right() && !amber; ++x)
        for (int y = stern.top(); y <= stern.bottom() && !amber; ++y) {
            // The grabbed image counts device pixels, so at a ratio of 2 the point (10, 4) is read
            // at (20, 8).
            const QColor c = bild.pixelColor(QPointF(x, y).toPoint() * bild.devicePixelRatio());
            amber = c.red() > 200 && c.red() - c.blue() > 100;
        }
    EXPECT_TRUE(amber) << "a favourite's star is filled amber";

    h.press(Qt::Key_Left);
    EXPECT_EQ(h.focusLabel(), u"21"_s);
    h.press(Qt::Key_Right);
    // The label that follows is the row's id and not live-stern: a step down drops the star.
    h.press(Qt::Key_Down);
    EXPECT_EQ(h.focusLabel(), u"3"_s) << "down from a star moves to the next row";
}

TEST_F(LiveChannelListTest, ATapOnAStarTogglesItsRowAndATapElsewherePicksIt)
{
    QSignalSpy gewaehlt(m_list, &LiveChannelList::gewaehlt);
    const QRect zeile = m_list->visualRect(m_list->channels()->index(2));
    QTest::mouseClick(m_list->viewport(), Qt::LeftButton, {}, LiveChannelDelegate::sternRect(zeile, Qt::LeftToRight).center());
    EXPECT_EQ(m_profiles.favoritesFor(), (QList<qint64>{3}));
    EXPECT_TRUE(gewaehlt.isEmpty());
    QTest::mouseClick(m_list->viewport(), Qt::LeftButton, {}, QPoint(zeile.left() + 120, zeile.center().y()));
    ASSERT_EQ(gewaehlt.size(), 1);
    // The signal carries the row index 2; the channel in that row has the id 3.
    EXPECT_EQ(gewaehlt.first().first().toInt(), 2);
    h.press(Qt::Key_Return);
    EXPECT_EQ(gewaehlt.size(), 2) << "OK on the current row picks it";
}

TEST_F(LiveChannelListTest, TheJumpRowCarriesTheJumpNames)
{
    // Row 2 is the last of three, so the wrap from the first row lands on it, and its focus label
    // is the jump name in place of 3.
    m_list->channels()->setSprungIndex(2);
    EXPECT_EQ(m_list->channels()->index(2).data(LiveChannelModel::SprungRolle).toString(), u"live-sprungziel"_s);
    h.press(Qt::Key_Up);
    EXPECT_EQ(h.focusLabel(), u"live-sprungzeile"_s) << "up from the first row wraps to the jump row";
}

} // namespace
