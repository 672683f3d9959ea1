/*
 * Checks the right-to-left layout of settings rows by their rendered pixels instead of their child
 * widgets' positions. The test stacks four rows of fixed width in one page, then counts the pixels
 * that stand out in narrow strips at both ends. It runs once for each value of the bool parameter,
 * where true selects the television harness.
 */
#include "features/settings/settings_row.h"
#include "l10n/app_localizations.h"
#include "support/arabic_interface.h"
#include "support/case_names.h"
#include "support/screen_harness.h"

#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

using namespace tolvek;
using namespace tolvek::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Settings rows of every kind in Arabic, on a television and on a desktop: "settings_rows_ar_tv.png" and
// "settings_rows_ar_720p.png" for a look by eye.
class ArabicSettingsRows : public ::testing::TestWithParam<bool>
{
protected:
    ArabicSettingsRows()
        : h(GetParam() ? std::make_unique<ScreenHarness>(ScreenHarness::kTv) : std::make_unique<ScreenHarness>()),
          arabisch(h->window())
    {
        h->useAppTheme();
    }

    // Pixels of `row` between the columns `from` and `to` (logical) that stand out from the row's background.
    static int ink(const QWidget *row, int from, int to)
    {
        // grab() is not a const function, hence the cast.
        const QImage bild = const_cast<QWidget *>(row)->grab().toImage();
        const qreal scale = bild.devicePixelRatio();
        // The top middle of the row stands for its background, so nothing may be drawn at that
        // spot.
        const QColor grund = bild.pixelColor(int(bild.width() / 2), 1);
        int count = 0;
        // Logical columns become image columns: at a pixel ratio of 2, 480 to 504 turns into 960
        // to 1008. The count is in image pixels and grows with the ratio.
        for (int x = int(from * scale); x < int(to * scale); ++x) {
            for (int y = 0; y < bild.height(); ++y)
                count += std::abs(bild.pixelColor(x, y).lightness() - grund.lightness()) > 60;
        }
        return count;
    }

    // Must stay declared before arabisch, which is built from its window and has to be destroyed
    // first.
    std::unique_ptr<ScreenHarness> h;
    ArabicInterface arabisch;
};

TEST_P(ArabicSettingsRows, EveryKindMirrorsAsAWhole)
{
    const L t = LAr();
    auto *page = new QWidget(h->window());
    page->setAutoFillBackground(true);
    auto *spalte = new QVBoxLayout(page);
    auto *radio = new SettingsRow(SettingsRow::Art::radio, u"radio"_s, page);
    radio->setText(t.setTvMode());
    radio->setAn(true);
    radio->setZeile(t.setTvModeHint());
    auto *schalter = new SettingsRow(SettingsRow::Art::schalter, u"schalter"_s, page, MaterialSymbol::lock);
    schalter->setText(t.shPin());
    schalter->setAn(true);
    auto *weiter = new SettingsRow(SettingsRow::Art::weiter, u"weiter"_s, page, MaterialSymbol::tv);
    weiter->setText(t.setDisplayCardTitle());
    auto *schlicht = new SettingsRow(SettingsRow::Art::schlicht, u"schlicht"_s, page);
    schlicht->setText(t.setBufferFixedSecs(45));
    for (SettingsRow *row : {radio, schalter, weiter, schlicht}) {
        row->setFixedWidth(520);
        spalte->addWidget(row);
    }
    spalte->addStretch(1);
    h->show(page);

    // Must match the fixed width above. The leading strip is then 520 - 16 - 24 = 480 to 504, and
    // the switch is looked for at 16 to 56.
    const int w = 520;
    EXPECT_GT(ink(radio, w - 16 - 24, w - 16), 20) << "the radio mark leads on the right";
    EXPECT_GT(ink(schalter, w - 16 - 24, w - 16), 20) << "the symbol leads on the right";
    EXPECT_GT(ink(schalter, 16, 16 + 40), 100) << "the switch ends the row on the left";
    EXPECT_GT(ink(weiter, 16, 16 + 20), 10) << "the arrow ends the row on the left";
    EXPECT_GT(ink(schlicht, w - 16 - 40, w - 16), 20) << "the title starts at the right";
    // Exactly zero, so even one stray pixel from an unmirrored title fails.
    EXPECT_EQ(ink(schlicht, 16, 16 + 40), 0) << "and leaves the left end free";
    h->savePicture(GetParam() ? u"settings_rows_ar_tv"_s : u"settings_rows_ar_720p"_s);
}

INSTANTIATE_TEST_SUITE_P(TvAndDesktop, ArabicSettingsRows, ::testing::Bool(), tvOrPointer);

} // namespace
