/*
 * Checks the running text for support messages: which band receives it, how it moves and how long
 * it runs. Bands belong to video areas and become targets through their active flag, while the
 * marquee picks one of them for each text. Time comes from a fake scheduler, so a run is stepped
 * through with exact durations instead of real waiting. The same texts are checked for literal
 * brackets, next to a badge that follows the unread count of the fake service.
 */
#include "core/support/support_laufschrift.h"

#include "core/config/bild_rand_info.h"
#include "features/shared/bild_rahmen.h"
#include "features/support/support_abzeichen.h"
#include "features/support/support_fakes.h"
#include "l10n/app_localizations.h"
#include "support/case_names.h"
#include "support/screen_harness.h"

#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace tolvek;
using namespace tolvek::test;

namespace {

// A player's video area with its band across the top edge, laid out as the players do.
class VideoFlaeche : public QWidget
{
public:
    // The background is filled in a plain colour so that the band stands out from the video area
    // in the saved pictures. The marquee creates the band as a child of this area.
    VideoFlaeche(SupportLaufschrift &laufschrift, QWidget *parent) : QWidget(parent)
    {
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, QColor(0x20, 0x30, 0x48));
        setPalette(p);
        band = laufschrift.band(this);
    }
    LaufschriftBand *band;

protected:
    // Without a text the size hint has no height, so the band lies flat at the top edge. This runs
    // on a resize of the video alone, so the height gained when a text starts has to come from the
    // band's side.
    void resizeEvent(QResizeEvent *) override { band->setGeometry(0, 0, width(), band->sizeHint().height()); }
};

class LaufschriftTest : public ::testing::TestWithParam<bool>
{
protected:
    // Nests the video in a page without margins and that page in the overscan frame, so that the
    // video fills what the frame leaves. The border is set on the television only, and the frames
    // after it let the layout settle before a test reads a width.
    void SetUp() override
    {
        SupportLaufschrift::install(&laufschrift);
        setLocalizationScope(h.window(), QStringLiteral("en"));
        auto *seite = new QWidget;
        auto *spalte = new QVBoxLayout(seite);
        spalte->setContentsMargins(0, 0, 0, 0);
        video = new VideoFlaeche(laufschrift, seite);
        spalte->addWidget(video);
        // The player lies inside the overscan frame, as every page does.
        auto *rahmen = new BildRahmen(seite);
        h.show(rahmen);
        if (h.isTv())
            rahmen->setRand({5, 5}, true);
        h.waitForFrames();
    }
    void TearDown() override { SupportLaufschrift::install(nullptr); }

    // Built before the harness's window and gone after it, as the program's marquee outlives its bands.
    FakeScheduler takt;
    // Takes the addresses of the scheduler and its clock, which therefore have to be declared
    // above it.
    SupportLaufschrift laufschrift{&takt, &takt.clock};
    std::unique_ptr<ScreenHarness> harness =
        GetParam() ? std::make_unique<ScreenHarness>(ScreenHarness::kTv) : std::make_unique<ScreenHarness>();
    ScreenHarness &h = *harness;
    VideoFlaeche *video = nullptr;
};

TEST_P(LaufschriftTest, ATextRunsOnceAcrossTheActiveBandAndLeavesNoRoom)
{
    LaufschriftBand *band = video->band;
    // A refused text is reported by false and is not kept: the band that becomes active next
    // starts empty.
    EXPECT_FALSE(laufschrift.zeigen(QStringLiteral("x"))) << "no band is active";
    EXPECT_EQ(band->height(), 0);
    band->setAktiv(true);
    ASSERT_TRUE(laufschrift.bereit());

    const QString text = QStringLiteral("New message from support!   Your line works again, please restart the box.");
    ASSERT_TRUE(laufschrift.zeigen(text));
    // Rounded up to whole pixels so that the strip does not touch the border. The check after it
    // wants more than 20 pixels on the television, which proves that the border took effect, and
    // accepts 0 elsewhere.
    const int w = video->width();
    // On the television the video reaches into the picture border; the strip lies below it.
    const int rand = h.isTv() ? int(std::ceil(BildRandInfo::maybeOf(video)->value().abstaende.top())) : 0;
    EXPECT_GT(rand, h.isTv() ? 20 : -1);
    EXPECT_EQ(band->obenFrei(), rand);
    // The band covers the border as well as the strip below it, so its height is the sum of both
    // while its top stays at 0.
    EXPECT_EQ(band->geometry(), QRect(0, 0, w, rand + LaufschriftBand::kHoehe));
    EXPECT_TRUE(band->testAttribute(Qt::WA_TransparentForMouseEvents));
    const int tw = band->textBreite();
    // The width is measured again with the expected font, 19 pixels and demi-bold, plus 32 pixels
    // of extra room. The duration below depends on it.
    EXPECT_EQ(tw, QFontMetrics([&] {
                      QFont f = band->font();
                      f.setPixelSize(19);
                      f.setWeight(QFont::DemiBold);
                      return f;
                  }())
                          .horizontalAdvance(text) +
                      32);
    const int dauer = *band->dauerMs();
    EXPECT_EQ(dauer, LaufschriftBand::dauerFuer(w, tw));
    EXPECT_EQ(band->versatz(), w) << "it enters at the right edge";

    takt.advanceMs(dauer / 2);
    // A run covers the band's width and the text's width together, from w down to -tw. After half
    // the time half of w + tw is done, and 3 pixels are allowed for rounding.
    EXPECT_NEAR(band->versatz(), w - (w + tw) / 2, 3);
    takt.advanceMs(1000);
    h.waitForFrames();
    h.savePicture(GetParam() ? QStringLiteral("support_band_tv") : QStringLiteral("support_band"));

    // Half a run and one second have already passed, so a whole duration more goes beyond the end.
    takt.advanceMs(dauer);
    EXPECT_FALSE(band->text());
    EXPECT_EQ(band->height(), 0) << "without a text the band takes no room";
    EXPECT_TRUE(laufschrift.bereit()) << "it stays a target";
}

// The path is band width plus text width at 120 pixels a second, held between the two limits. 300
// + 60 would need 3 seconds and gets 5, 960 + 240 needs exactly 10, and 1280 + 9000 would need
// about 86 and gets 45.
TEST(Laufschrift, TheDurationKeepsBetweenFiveAndFortyFiveSeconds)
{
    EXPECT_EQ(LaufschriftBand::dauerFuer(300, 60), 5000) << "a short text on a narrow band";
    EXPECT_EQ(LaufschriftBand::dauerFuer(960, 240), 10000) << "120 pixels a second";
    EXPECT_EQ(LaufschriftBand::dauerFuer(1280, 9000), 45000) << "a very long text moves faster";
}

TEST_P(LaufschriftTest, TextsGoToTheBandThatRegisteredLast)
{
    auto *zweites = new VideoFlaeche(laufschrift, h.window());
    zweites->setGeometry(0, 300, 400, 200);
    zweites->show();
    video->band->setAktiv(true);
    zweites->band->setAktiv(true);
    // The list is in the order in which the bands became active, and the last one gets the text.
    EXPECT_EQ(laufschrift.wach(), (QList<LaufschriftBand *>{video->band, zweites->band}));

    ASSERT_TRUE(laufschrift.zeigen(QStringLiteral("eins")));
    EXPECT_EQ(zweites->band->text(), QStringLiteral("eins"));
    EXPECT_FALSE(video->band->text());

    // Switching the flag off and on moves the older band behind the newer one, so it is the flag
    // and not the creation that sets the order.
    video->band->setAktiv(false);
    video->band->setAktiv(true);
    EXPECT_EQ(laufschrift.wach().last(), video->band) << "a new flag moves the band to the end";

    // Two ways to drop out: one band loses its flag, the other keeps it but is hidden.
    zweites->band->setAktiv(false);
    video->band->hide();
    EXPECT_FALSE(laufschrift.bereit()) << "inactive or hidden bands are no target";
    EXPECT_FALSE(laufschrift.zeigen(QStringLiteral("zwei")));
    delete zweites;
}

TEST_P(LaufschriftTest, ServerTextsShowTheirBracketsAndTheBadgeCountsFromOne)
{
    video->band->setAktiv(true);
    ASSERT_TRUE(laufschrift.zeigen(QStringLiteral("<b>x</b>")));
    EXPECT_EQ(video->band->text(), QStringLiteral("<b>x</b>"));
    // Read as markup, the text would be a single "x" wide plus the 32 pixels the band adds. Asking
    // for 40 more than the "x" rules that out.
    EXPECT_GT(video->band->textBreite(), QFontMetrics(video->band->font()).horizontalAdvance(QStringLiteral("x")) + 40)
        << "the tags are drawn as text";

    FakeSupport support;
    SupportService::install(&support);
    // Built after the service is installed and declared after it, so the badge is gone before the
    // service it counts for.
    SupportAbzeichen abzeichen(MaterialSymbol::settingsRemote, h.window());
    EXPECT_FALSE(abzeichen.abzeichenSichtbar());
    support.ungelesen().melden(1);
    EXPECT_TRUE(abzeichen.abzeichenSichtbar());
    EXPECT_EQ(abzeichen.anzahl(), 1);
    support.ungelesen().melden(0);
    EXPECT_FALSE(abzeichen.abzeichenSichtbar());
    SupportService::install(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Modi, LaufschriftTest, ::testing::Values(false, true), tvOrPointer);

} // namespace
