/*
 * Checks the sentence that describes a picture margin, then drives the page that adjusts it by key
 * and mouse. The page works on a preview, seen through rand() and marken(), and the applied margin
 * in AppSettings changes only on saving. oeffnen() starts a coroutine that waits for the page to
 * close and puts true for saved or false for cancelled into `ergebnis`. Hold and focus times pass
 * through advanceMs(), so the tests can stop one millisecond short of a limit.
 */
#include "core/config/app_settings.h"
#include "core/utils/detached_task.h"
#include "features/settings/bild_rand_beschreibung.h"
#include "features/settings/bild_rand_screen.h"
#include "features/shared/rahmen_marken.h"
#include "l10n/app_localizations.h"
#include "root/navigator.h"
#include "support/app_root.h"
#include "support/screen_harness.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <optional>

#include <gtest/gtest.h>

using namespace tolvek;
using namespace tolvek::test;

namespace {

// A single zero side is still written out, as in 0.5% and 0%; only two zeros give the other
// sentence. German takes a decimal comma and a space before the percent sign.
TEST(BildRandBeschreibung, NamesNoMarginOnlyForZeroAndZeroAndWritesTheLanguagesDecimals)
{
    const LEn en;
    const LDe de;
    const struct
    {
        const L &texte;
        BildRand rand;
        QString erwartet;
    } faelle[] = {
        {en, {0, 0}, QStringLiteral("No margin: the app fills the whole screen.")},
        {en, {0.5, 0}, QStringLiteral("Margin left and right 0.5%, top and bottom 0%")},
        {en, {0, 10}, QStringLiteral("Margin left and right 0%, top and bottom 10%")},
        {de, {0, 0}, QStringLiteral("Kein Rand: Die App nutzt das ganze Bild.")},
        {de, {2.5, 10}, QStringLiteral("Rand links und rechts 2,5 %, oben und unten 10 %")},
    };
    for (const auto &f : faelle)
        EXPECT_EQ(bildRandBeschreibung(f.texte, f.rand), f.erwartet) << f.erwartet.toStdString();
}

// The adjuster on a 1080p television, pushed over a settings page as the overscan question pushes it.
class BildRandScreenTest : public ::testing::Test
{
public:
    // The initialiser list reads the shared settings before the body changes them, so the
    // destructor can put back the values found here.
    BildRandScreenTest()
        : m_gefragt(AppSettings::instance().bildRandGefragt), m_rand(AppSettings::instance().bildRand.value())
    {
        // Starting from false, a later true can only come from the page under test.
        AppSettings::instance().bildRandGefragt = false;
        showAppRoot(h, [](QWidget *parent) {
            auto *seite = new QWidget(parent);
            seite->setObjectName(QStringLiteral("einstellungen"));
            return seite;
        });
    }
    ~BildRandScreenTest() override
    {
        AppSettings::instance().bildRandGefragt = m_gefragt;
        AppSettings::instance().bildRand.set(m_rand);
    }

    // Opens the adjuster over the applied margin `angewendet`; its result arrives in `ergebnis`.
    void oeffnen(BildRand angewendet)
    {
        // The margin has to be set before the page opens, because the preview starts from it.
        AppSettings::instance().bildRand.set(angewendet);
        // A fresh holder for each opening keeps the answer of an earlier page from passing as the
        // new one.
        ergebnis = std::make_shared<std::optional<bool>>();
        startDetached(merke(ergebnis, &h.scheduler()));
        h.waitForFrames();
    }
    // Static and with parameters by value: the coroutine's frame keeps its own reference to the
    // result holder and doesn't depend on the fixture object. The scheduler is only pointed to and
    // must outlive the page.
    static QCoro::Task<> merke(std::shared_ptr<std::optional<bool>> ergebnis, Scheduler *scheduler)
    {
        *ergebnis = co_await BildRandScreen::oeffnen(scheduler);
    }
    // Null once the adjuster has closed, which the tests use to tell whether it is still open.
    BildRandScreen *screen() const { return qobject_cast<BildRandScreen *>(Navigator::instance().top()); }
    QString werte() const { return screen()->findChild<QLabel *>(QStringLiteral("bildrand-werte"))->text(); }
    QPushButton *knopf(const char *name) const { return screen()->findChild<QPushButton *>(QLatin1String(name)); }

    ScreenHarness h{ScreenHarness::kTv};
    std::shared_ptr<std::optional<bool>> ergebnis;

private:
    bool m_gefragt;
    BildRand m_rand;
};

// Counts the frame's paints.
class Maler : public QObject
{
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++gemalt;
        // False passes the event on, so the watched widget still paints itself.
        return false;
    }
    int gemalt = 0;
};

TEST_F(BildRandScreenTest, ArrowsAndTheirRepeatsStepThePreviewByHalfAPercentWithinZeroAndTen)
{
    oeffnen({0, 0});
    ASSERT_NE(screen(), nullptr);
    EXPECT_EQ(h.focusLabel(), "bildrand-tasten");
    EXPECT_EQ(werte(), "No margin: the app fills the whole screen.");
    Maler maler;
    screen()->marken()->installEventFilter(&maler);

    // The steps build on each other. Left widens the sides and Right narrows them; Up and Down do
    // the same for top and bottom. "left held" starts at 0.5, and its press and 30 repeats would
    // reach 16, but it stops at 10. "up held" is one press and four repeats, five halves, so 2.5.
    const struct
    {
        const char *fall;
        int taste;
        int wiederholungen; // repeats of the held key after its press
        BildRand erwartet;
        bool neuGemalt;
    } schritte[] = {
        {"right at 0", Qt::Key_Right, 0, {0, 0}, false}, {"down at 0", Qt::Key_Down, 0, {0, 0}, false},
        {"left", Qt::Key_Left, 0, {0.5, 0}, true},       {"left held", Qt::Key_Left, 30, {10, 0}, true},
        {"left at 10", Qt::Key_Left, 3, {10, 0}, false}, {"up held", Qt::Key_Up, 4, {10, 2.5}, true},
        {"right", Qt::Key_Right, 0, {9.5, 2.5}, true},   {"down", Qt::Key_Down, 0, {9.5, 2}, true},
    };
    for (const auto &s : schritte) {
        SCOPED_TRACE(s.fall);
        // Comparing the count before and after shows that a key which changes nothing at a limit
        // causes no repaint either.
        const int vorher = maler.gemalt;
        EXPECT_TRUE(h.press(s.taste)) << "handled in any case";
        for (int i = 0; i < s.wiederholungen; ++i)
            EXPECT_TRUE(h.press(s.taste, true));
        h.release(s.taste);
        EXPECT_EQ(screen()->rand(), s.erwartet);
        EXPECT_EQ(screen()->marken()->rand(), s.erwartet);
        EXPECT_EQ(maler.gemalt > vorher, s.neuGemalt);
    }
    EXPECT_EQ(werte(), "Margin left and right 9.5%, top and bottom 2%");
    EXPECT_EQ(AppSettings::instance().bildRand.value(), (BildRand{0, 0})) << "only a preview until saved";
    EXPECT_FALSE(ergebnis->has_value());
}

TEST_F(BildRandScreenTest, AShortOkSavesAndAppliesTheMarginAtOnce)
{
    oeffnen({2, 1});
    EXPECT_EQ(screen()->rand(), (BildRand{2, 1})) << "it starts from the applied margin";
    h.press(Qt::Key_Left);
    h.press(Qt::Key_Select);
    // One millisecond short of the hold time, so the release still counts as a short OK.
    h.advanceMs(BildRandScreen::kHaltenMs - 1);
    h.release(Qt::Key_Select);
    // The answer arrives only when the waiting coroutine resumes. In `**ergebnis` the first star
    // reaches the optional, the second its value.
    ASSERT_TRUE(QTest::qWaitFor([this] { return ergebnis->has_value(); }));
    EXPECT_TRUE(**ergebnis);
    EXPECT_EQ(AppSettings::instance().bildRand.value(), (BildRand{2.5, 1}));
    EXPECT_TRUE(AppSettings::instance().bildRandGefragt) << "saving answers the overscan question";
    EXPECT_EQ(Navigator::instance().top()->objectName(), "einstellungen");
}

// A held OK repeats as presses, and on X11 as release and press pairs flagged as repeats: neither restarts the
// hold nor saves.
TEST_F(BildRandScreenTest, OkHeldForASecondResetsThePreviewAndOnlyTheNextShortOkSaves)
{
    oeffnen({3.5, 2});
    h.press(Qt::Key_Select);
    h.advanceMs(400);
    EXPECT_TRUE(h.release(Qt::Key_Select, true));
    EXPECT_TRUE(h.press(Qt::Key_Select, true));
    // 400 and kHaltenMs - 401 add up to one millisecond less than the hold time. Had the repeated
    // pair restarted the hold, the reset one millisecond later would not come.
    h.advanceMs(BildRandScreen::kHaltenMs - 401);
    EXPECT_EQ(screen()->rand(), (BildRand{3.5, 2}));
    h.advanceMs(1);
    EXPECT_EQ(screen()->rand(), (BildRand{0, 0})) << "the preview is reset";
    EXPECT_EQ(werte(), "No margin: the app fills the whole screen.");
    h.release(Qt::Key_Select);
    // Gives a wrongly triggered close the time to happen before the page is looked for.
    h.waitForFrames();
    ASSERT_NE(screen(), nullptr) << "the release after the hold saves nothing";
    EXPECT_EQ(AppSettings::instance().bildRand.value(), (BildRand{3.5, 2}));

    h.press(Qt::Key_Select);
    h.release(Qt::Key_Select);
    ASSERT_TRUE(QTest::qWaitFor([this] { return ergebnis->has_value(); }));
    EXPECT_TRUE(**ergebnis);
    EXPECT_EQ(AppSettings::instance().bildRand.value(), (BildRand{0, 0}));
}

TEST_F(BildRandScreenTest, EscapeBackAndCancelCloseWithoutStoringAnything)
{
    // 0 stands for a click on the cancel button. The casts give the list one element type, without
    // which it would not compile.
    for (const int taste : {int(Qt::Key_Escape), int(Qt::Key_Back), 0}) {
        SCOPED_TRACE(taste);
        oeffnen({1, 1});
        // Moves the preview to 1.5, so that an applied margin still at 1 proves that the preview
        // was thrown away.
        h.press(Qt::Key_Left);
        if (taste)
            EXPECT_TRUE(h.press(taste));
        else
            QTest::mouseClick(knopf("bildrand-abbrechen"), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([this] { return ergebnis->has_value(); }));
        EXPECT_FALSE(**ergebnis);
        EXPECT_EQ(AppSettings::instance().bildRand.value(), (BildRand{1, 1}));
        EXPECT_FALSE(AppSettings::instance().bildRandGefragt);
    }
}

TEST_F(BildRandScreenTest, ThePointerButtonsNeverTakeTheFocusAndTheFirstOfSaveAndCancelHolds)
{
    oeffnen({1, 0});
    // The reset button changes only the preview and leaves the page open, with the focus still on
    // the key area.
    QTest::mouseClick(knopf("bildrand-zuruecksetzen"), Qt::LeftButton);
    EXPECT_EQ(screen()->rand(), (BildRand{0, 0}));
    EXPECT_EQ(h.focusLabel(), "bildrand-tasten");

    QApplication::focusWidget()->clearFocus();
    h.advanceMs(BildRandScreen::kFokusMs);
    EXPECT_EQ(h.focusLabel(), "bildrand-tasten") << "the focus keeper brings the focus back";

    QTest::mouseClick(knopf("bildrand-speichern"), Qt::LeftButton);
    // Saving may already have closed the page, and then there is no cancel button to click. If it
    // is still open, the second click must not turn the answer into false.
    if (screen())
        QTest::mouseClick(knopf("bildrand-abbrechen"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return ergebnis->has_value(); }));
    EXPECT_TRUE(**ergebnis);
    EXPECT_EQ(AppSettings::instance().bildRand.value(), (BildRand{0, 0}));
}

// The adjuster with a preview of 3 % and 2 %, for a look by eye.
TEST_F(BildRandScreenTest, TheAdjusterOnA1080pTelevision)
{
    // Six steps of 0.5 give 3 and four give 2.
    oeffnen({0, 0});
    for (int i = 0; i < 6; ++i)
        h.press(Qt::Key_Left);
    for (int i = 0; i < 4; ++i)
        h.press(Qt::Key_Up);
    ASSERT_EQ(screen()->rand(), (BildRand{3, 2}));
    h.hoverSweep();
    const QImage schirm = h.savePicture(QStringLiteral("bildrand_screen"));
    ASSERT_EQ(schirm.size(), QSize(1920, 1080));
    // 3 % of 1920 is 57.6 and 2 % of 1080 is 21.6, so the preview starts at about (58, 22). The
    // point (20, 10) lies outside it, and four pixels further in from that corner lies the arrow.
    EXPECT_EQ(schirm.pixelColor(20, 10), QColor(Qt::black)) << "the band outside the preview";
    // 3 % of 1920 and 2 % of 1080: the arrow's tip lies in the preview's corner.
    EXPECT_EQ(schirm.pixelColor(58 + 4, 22 + 4), screen()->marken()->farbe());
    EXPECT_LE(screen()->findChild<QWidget *>(QStringLiteral("bildrand-tafel"))->width(), BildRandScreen::kTafelMax);
}

} // namespace
