/*
 * Shows a real window with one label and collects the frames that FrameTimings reports for it
 * through the gemeldet signal. The fixture keeps the timings and their windows in two parallel
 * lists and empties them once the window is exposed, so a test sees the frames it causes itself.
 * Frames arise while events are processed, which is why a change is followed by processEvents()
 * before the lists are read. The last test runs the surface benchmark on the same window with
 * faked time.
 */
#include "core/diagnostics/box_benchmark.h"
#include "core/diagnostics/frame_timings.h"
#include "support/fake_scheduler.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace tolvek;

namespace {

class FrameTimingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // FrameTimings is one object for the whole program, so the connection is tied to m_kontext
        // and ends with the fixture; otherwise the lambda would later write through a dead `this`.
        QObject::connect(&FrameTimings::instance(), &FrameTimings::gemeldet, &m_kontext,
                         [this](const FrameTiming &t, QWidget *fenster) {
                             m_timings << t;
                             m_fenster << fenster;
                         });
        auto *layout = new QVBoxLayout(&m_window);
        m_label = new QLabel(QStringLiteral("eins"));
        layout->addWidget(m_label);
        m_window.resize(320, 180);
        m_window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
        QCoreApplication::processEvents();
        m_timings.clear();
        m_fenster.clear();
    }

    QObject m_kontext;
    QWidget m_window;
    QLabel *m_label = nullptr;
    QList<FrameTiming> m_timings;
    QList<QWidget *> m_fenster;
};

} // namespace

TEST_F(FrameTimingsTest, APaintOfAChildIsTimedAsAFrameOfItsWindow)
{
    m_label->setText(QStringLiteral("zwei"));
    QCoreApplication::processEvents();

    ASSERT_EQ(m_timings.size(), 1);
    EXPECT_EQ(m_fenster.first(), &m_window);
    const FrameTiming &t = m_timings.first();
    EXPECT_EQ(t.buildDuration(), 0);
    EXPECT_LE(t.vsyncStart, t.rasterStart);
    EXPECT_LE(t.rasterStart, t.rasterFinish);
    EXPECT_EQ(t.totalSpan(), t.rasterFinish - t.vsyncStart);
}

// A playing video view repaints for every picture of its stream: those paints, with what lies under the view, are
// no interface frames. A change of the interface in the same window still is one, video or not.
TEST_F(FrameTimingsTest, AVideoViewsPicturesAreNoInterfaceFrames)
{
    auto *video = new QWidget;
    video->setMinimumSize(160, 90);
    video->setAutoFillBackground(true);
    m_window.layout()->addWidget(video);
    FrameTimings::instance().videoMelden(video);
    // The new view's layout settles over a few passes, repainting the label.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    m_timings.clear();

    for (int bild = 0; bild < 25; ++bild) {
        video->update();
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(m_timings.isEmpty()) << m_timings.size() << " video pictures counted as interface frames";

    // View and label are due in the same pass here: the result must be one frame, neither dropped
    // because of the video nor counted twice.
    video->update();
    m_label->setText(QStringLiteral("zwei"));
    QCoreApplication::processEvents();
    EXPECT_EQ(m_timings.size(), 1);
    delete video;
}

TEST_F(FrameTimingsTest, AWindowThatDoesNotPaintReportsNothing)
{
    QCoreApplication::processEvents();
    QCoreApplication::postEvent(&m_window, new QEvent(QEvent::UpdateRequest)); // a request with nothing to paint
    QCoreApplication::processEvents();
    m_window.hide();
    // A hidden window does not paint its label's new text, so this change yields no frame either.
    m_label->setText(QStringLiteral("drei"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_timings.isEmpty());
}

TEST_F(FrameTimingsTest, SurfaceTestKeepsTheWindowPaintingUntilItsTimeIsUp)
{
    test::FakeScheduler scheduler;
    std::optional<BoxBenchmark::Oberflaeche> ergebnis;
    // The coroutine reaches its captures through the lambda object, so `lauf` has to be a named
    // local that outlives the task.
    auto lauf = [&]() -> QCoro::Task<> { ergebnis = co_await BoxBenchmark::oberflaeche(scheduler); };
    QCoro::Task<> task = lauf();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_FALSE(ergebnis);
    // Faked time has not moved yet, so these frames fall into the 3 s being measured: 9 of them
    // would demand at least 3 fps.
    const qsizetype bilder = m_timings.size();
    EXPECT_GE(bilder, 3);

    scheduler.advanceMs(3000);
    ASSERT_TRUE(ergebnis);
    EXPECT_GE(ergebnis->fps, double(bilder) / 3.0);
    EXPECT_GE(ergebnis->zaeh, 0.0);
    EXPECT_LE(ergebnis->zaeh, 100.0);

    // once the time is up the window stops repainting
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    const qsizetype danach = m_timings.size();
    QCoreApplication::processEvents();
    EXPECT_EQ(m_timings.size(), danach);
}
