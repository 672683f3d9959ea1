#include "features/shared/auswahl_chip.h"
#include "features/shared/hover_shade.h"
#include "support/screen_harness.h"

#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace tolvek;
using namespace tolvek::test;

namespace {

// A row that paints nothing but the shade and remembers whether its last picture showed it.
class Zeile : public QWidget
{
public:
    explicit Zeile(QWidget *parent) : QWidget(parent) { setFixedHeight(kHoehe); }

    static constexpr int kHoehe = 60;
    std::optional<bool> schattiert; // as last painted

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        paintHover(painter, this, 10);
        schattiert = pointerRestsOn(this);
        // The shade leaves the painter as it was: the row's own drawing goes on with it.
        EXPECT_EQ(painter.brush(), QBrush());
        EXPECT_FALSE(painter.testRenderHint(QPainter::Antialiasing));
    }
};

struct Liste
{
    QScrollArea *flaeche;
    QList<Zeile *> zeilen;
};

Liste liste(QWidget *parent)
{
    auto *flaeche = new QScrollArea(parent);
    flaeche->setFixedSize(300, 3 * Zeile::kHoehe);
    flaeche->setWidgetResizable(true);
    auto *inhalt = new QWidget;
    auto *spalte = new QVBoxLayout(inhalt);
    spalte->setContentsMargins(0, 0, 0, 0);
    spalte->setSpacing(0);
    Liste l{flaeche, {}};
    for (int i = 0; i < 10; ++i) {
        l.zeilen << new Zeile(inhalt);
        spalte->addWidget(l.zeilen.last());
    }
    flaeche->setWidget(inhalt);
    return l;
}

TEST(HoverShade, FollowsThePointerOntoARowAndStaysWithItsPlaceWhenTheListScrollsUnderIt)
{
    ScreenHarness h;
    auto *seite = new QWidget;
    const Liste l = liste(seite);
    h.show(seite);
    Zeile *zweite = l.zeilen[1];
    Zeile *dritte = l.zeilen[2];
    EXPECT_EQ(zweite->schattiert, false) << "no pointer on the window yet";

    QTest::mouseMove(zweite, zweite->rect().center());
    h.waitForFrames();
    EXPECT_TRUE(pointerRestsOn(zweite));
    EXPECT_EQ(zweite->schattiert, true) << "painted anew when the pointer came";
    EXPECT_EQ(l.zeilen[0]->schattiert, false);
    EXPECT_EQ(dritte->schattiert, false);

    // The wheel or the keys scroll the list by a row while the pointer rests: the row that slid under it shows the
    // shade, the one that slid away (still in view) no longer does, though neither had an enter or leave event.
    l.flaeche->verticalScrollBar()->setValue(Zeile::kHoehe);
    h.waitForFrames();
    EXPECT_FALSE(pointerRestsOn(zweite));
    EXPECT_TRUE(pointerRestsOn(dritte));
    EXPECT_EQ(zweite->schattiert, false);
    EXPECT_EQ(dritte->schattiert, true);

    // Scrolled back, the shade returns to the second row; out of the window, no row has it.
    l.flaeche->verticalScrollBar()->setValue(0);
    h.waitForFrames();
    EXPECT_EQ(zweite->schattiert, true);
    EXPECT_EQ(dritte->schattiert, false);
    QTest::mouseMove(zweite, QPoint(-5000, -5000));
    h.waitForFrames();
    EXPECT_EQ(zweite->schattiert, false);
}

// A television box leaves the window system's pointer where it was (X puts it in the middle of the screen): the
// row under it is no second highlight beside the remote's focus. A hand that moves the pointer brings the shade back;
// on a desktop the keyboard leaves it where the pointer rests.
TEST(HoverShade, OnATelevisionOnlyAPointerInUseShadesAndTheRemotesKeysPutItAway)
{
    for (const bool tv : {true, false}) {
        SCOPED_TRACE(tv ? "television" : "desktop");
        std::optional<ScreenHarness> h;
        if (tv)
            h.emplace(ScreenHarness::kTv);
        else
            h.emplace();
        auto *seite = new QWidget;
        const Liste l = liste(seite);
        h->show(seite);
        Zeile *zweite = l.zeilen[1];

        QTest::mouseMove(zweite, zweite->rect().center());
        h->waitForFrames();
        EXPECT_EQ(zweite->schattiert, true) << "a hand moved the pointer onto the row";

        h->press(Qt::Key_Down);
        h->waitForFrames();
        EXPECT_EQ(pointerRestsOn(zweite), !tv);
        EXPECT_EQ(zweite->schattiert, !tv) << "the remote's key";

        Zeile *erste = l.zeilen[0];
        QTest::mouseMove(erste, erste->rect().center());
        h->waitForFrames();
        EXPECT_EQ(erste->schattiert, true) << "the hand again";
        QTest::mouseMove(zweite, QPoint(-5000, -5000));
        h->waitForFrames();
    }
}

TEST(HoverShade, IsDrawnWithTheWidgetsOwnPainterOnlyUnderThePointer)
{
    ScreenHarness h;
    h.useAppTheme();
    auto *seite = new QWidget;
    seite->setAutoFillBackground(true);
    auto *chip = new AuswahlChip(QStringLiteral("M3U"), QStringLiteral("chip"), seite);
    chip->move(20, 20);
    chip->resize(chip->sizeHint());
    h.show(seite);

    const QPoint innen(4, chip->height() / 2);
    const QColor ohne = chip->grab().toImage().pixelColor(innen);
    QTest::mouseMove(chip, chip->rect().center());
    h.waitForFrames();
    const QImage mit = chip->grab().toImage();
    EXPECT_GT(mit.pixelColor(innen).lightness(), ohne.lightness()) << "the shade lightens the chip";
    QTest::mouseMove(chip, QPoint(-5000, -5000));
    EXPECT_EQ(chip->grab().toImage().pixelColor(innen), ohne);
}

} // namespace
