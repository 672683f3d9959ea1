/*
 * Drives a scrollable text that takes part in arrow-key focus only while it is higher than its
 * limit. aufbauen() puts the text above a button inside a FocusWrap, so a key the text leaves
 * alone can move the focus to its neighbour. Scrolling is animated, so the tests call
 * schrittBeenden() after a key press before they read position(). A separate test paints a card
 * behind the text and compares pixels to see that the background shows through.
 */
#include "core/config/app_theme.h"
#include "features/shared/focus_traversal.h"
#include "features/shared/focus_wrap.h"
#include "features/shared/scroll_text.h"
#include "support/screen_harness.h"

#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <gtest/gtest.h>

using namespace tolvek;
using namespace tolvek::test;

namespace {

QString zeilen(int anzahl)
{
    QStringList liste;
    for (int i = 1; i <= anzahl; ++i)
        liste << QStringLiteral("Zeile %1 der Neuerungen").arg(i);
    // The break stands only between lines, so the text does not end in an empty line that would
    // add to its height.
    return liste.join(QLatin1Char('\n'));
}

// A change list of at most 200 pixels and under it the prompt's button, in one arrow-key group.
class ScrollTextTest : public ::testing::Test
{
protected:
    void aufbauen(const QString &text)
    {
        auto *inhalt = new QWidget;
        auto *layout = new QVBoxLayout(inhalt);
        liste = new ScrollText(text, 200, inhalt);
        liste->setObjectName(QStringLiteral("neuerungen"));
        // The fixed width keeps the line wrapping, and with it the text's height, independent of
        // the window's size.
        liste->setFixedWidth(500);
        layout->addWidget(liste);
        knopf = new QPushButton(QStringLiteral("OK"), inhalt);
        knopf->setObjectName(QStringLiteral("knopf"));
        layout->addWidget(knopf);
        layout->addStretch();
        h.show(new FocusWrap(inhalt, nullptr, h.scheduler().clock));
        h.waitForFrames();
    }

    // Lets a running scroll step reach its end.
    void schrittBeenden()
    {
        // Setting the current time to the full duration ends the animation at its final value
        // without waiting in real time. With no animation running this does nothing.
        auto *animation = liste->findChild<QVariantAnimation *>();
        if (animation && animation->state() == QAbstractAnimation::Running)
            animation->setCurrentTime(animation->duration());
    }
    // Whether the text itself acts on the key, whoever has the focus.
    bool nimmt(int key)
    {
        // Calling event() directly skips the passing on to parents that QApplication does for
        // ignored keys, so the accepted flag is the text's own answer. The cast is needed because
        // QWidget declares event() protected.
        QKeyEvent taste(QEvent::KeyPress, key, Qt::NoModifier);
        static_cast<QObject *>(liste)->event(&taste); // not on to the parents
        return taste.isAccepted();
    }
    int position() const { return liste->bereich()->verticalScrollBar()->value(); }
    int ende() const { return liste->bereich()->verticalScrollBar()->maximum(); }
    // Samples the leftmost column at half height, where the focus frame is drawn.
    QColor rahmenPixel() { return liste->grab().toImage().pixelColor(0, liste->height() / 2); }

    ScreenHarness h;
    ScrollText *liste = nullptr;
    QPushButton *knopf = nullptr;
};

TEST_F(ScrollTextTest, ATextThatFitsIsNoFocusStopUntilItGrows)
{
    aufbauen(zeilen(3));
    EXPECT_FALSE(liste->ueberlaeuft());
    EXPECT_FALSE(isTraversable(liste));
    EXPECT_LT(liste->height(), 200) << "as high as its text";
    EXPECT_FALSE(nimmt(Qt::Key_Down));

    liste->setText(zeilen(60));
    h.waitForFrames();
    EXPECT_TRUE(liste->ueberlaeuft());
    EXPECT_TRUE(isTraversable(liste));
    // Handles the pending layout requests at once, so that the new height can be read in the next
    // line.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest); // the frame after the check
    EXPECT_EQ(liste->height(), 200 + 4 * ScrollText::kRahmen) << "the limit and the focus frame";

    const QColor primaer = AppAccent().primary();
    EXPECT_NE(rahmenPixel(), primaer) << "the frame is transparent without focus";
    // The focus starts on the button, so reaching the text with Up shows that the group now treats
    // it as a stop.
    knopf->setFocus();
    h.press(Qt::Key_Up);
    EXPECT_EQ(h.focusLabel(), "neuerungen");
    EXPECT_EQ(rahmenPixel(), primaer);
}

TEST_F(ScrollTextTest, ArrowsScrollByFourFifthsOfTheLimitAndPassOnAtEitherEnd)
{
    aufbauen(zeilen(60));
    ASSERT_TRUE(liste->ueberlaeuft());
    // Each step is 160 pixels, four fifths of the limit of 200. More than 480 therefore means at
    // least four presses.
    ASSERT_GT(ende(), 480) << "the text needs several steps";
    liste->setFocus();

    EXPECT_FALSE(nimmt(Qt::Key_Up)) << "already at the top";

    int erwartet = 0;
    while (erwartet < ende()) {
        ASSERT_TRUE(h.press(Qt::Key_Down));
        auto *animation = liste->findChild<QVariantAnimation *>();
        EXPECT_EQ(animation->duration(), 180);
        schrittBeenden();
        // The last step is cut at the end: with a maximum of 500 the positions are 160, 320, 480
        // and 500.
        erwartet = std::min(erwartet + 160, ende());
        EXPECT_EQ(position(), erwartet);
        EXPECT_EQ(h.focusLabel(), "neuerungen");
    }
    h.press(Qt::Key_Down);
    EXPECT_EQ(h.focusLabel(), "knopf") << "at the end the key moves the focus on";
    EXPECT_EQ(position(), ende());

    // The position is still at the end here, so a single Up must land exactly one step above it.
    liste->setFocus();
    ASSERT_TRUE(h.press(Qt::Key_Up));
    schrittBeenden();
    EXPECT_EQ(position(), ende() - 160);
    EXPECT_FALSE(nimmt(Qt::Key_Left)) << "other keys are left to the group";
}

TEST_F(ScrollTextTest, AHeldKeyScrollsStepByStepToTheEnd)
{
    aufbauen(zeilen(60));
    liste->setFocus();
    int schritte = 0;
    // The bound of 50 ends the loop if the text stops moving before its end.
    while (position() < ende() && schritte < 50) {
        // The first press is a fresh one; those after it are marked as repeats of a held key.
        ASSERT_TRUE(h.press(Qt::Key_Down, schritte > 0));
        schrittBeenden();
        ++schritte;
    }
    EXPECT_EQ(position(), ende());
    // Division rounded up: a maximum of 500 gives 659 / 160 = 4 steps, and one of 480 gives 639 /
    // 160 = 3.
    EXPECT_EQ(schritte, (ende() + 159) / 160);
}

// A card that paints its own colour, as dialogs do, instead of its palette's.
class Karte : public QWidget
{
public:
    using QWidget::QWidget;
    static QColor farbe() { return QColor(0x33, 0x66, 0x99); }

protected:
    // The palette stays untouched, so a child that filled itself with its palette's background
    // would stand out against this colour.
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), farbe()); }
};

TEST(ScrollTextBild, TheTextLiesOnTheCardItIsPlacedOn)
{
    ScreenHarness h;
    auto *karte = new Karte;
    auto *layout = new QVBoxLayout(karte);
    auto *text = new ScrollText(QStringLiteral("Kurz"), 200, karte);
    text->setFixedWidth(400);
    layout->addWidget(text);
    h.show(karte);
    h.waitForFrames();
    const QImage bild = karte->grab().toImage();
    // The short word does not reach a point 40 pixels from the right edge, so the pixel shows
    // background. mapTo() turns it into the coordinates of the card, which is what was grabbed.
    const QPoint rechts = text->mapTo(karte, QPoint(text->width() - 40, text->height() / 2));
    EXPECT_EQ(bild.pixelColor(rechts), Karte::farbe()) << "no band of the window's colour behind the text";
}

} // namespace
