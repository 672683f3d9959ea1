#include "core/utils/clock.h"
#include "core/utils/scheduler.h"
#include "features/shared/category_sidebar.h"
#include "features/shared/tv_focus_registry.h"
#include "l10n/app_localizations.h"
#include "offscreen_application.h"

#include <QApplication>
#include <QKeyEvent>
#include <QListView>
#include <benchmark/benchmark.h>

namespace {

// A clock that moves 200 ms on each read of the wall time, so that every held-key repeat is accepted.
class StepClock final : public tolvek::Clock
{
public:
    qint64 nowMicros() const override { return m_micros += 200'000; }
    qint64 monotonicMs() const override { return m_micros / 1000; }
    qint64 bootMs() const override { return m_micros / 1000; }

private:
    mutable qint64 m_micros = 0;
};

tolvek::CategorySidebarInputs inputs(int count)
{
    tolvek::CategorySidebarInputs in;
    in.categories.reserve(count);
    for (int i = 0; i < count; ++i)
        in.categories.append({QString::number(i), QStringLiteral("DE: Kategorie %1").arg(i), i % 500});
    in.onSelect = [](const std::optional<QString> &) {};
    in.area = QStringLiteral("bench");
    in.width = 230;
    return in;
}

// A column of `count` categories in a shown window of a television's height, with the focus on "alle".
struct Column
{
    explicit Column(int count)
    {
        tolvek::setLocalizationScope(&window, QStringLiteral("en"));
        column = new tolvek::CategorySidebar(inputs(count), &window, &tolvek::Scheduler::system(), &clock);
        column->setGeometry(0, 0, 230, 1080);
        window.resize(230, 1080);
        window.show();
        QCoreApplication::processEvents();
        tolvek::TvFocusRegistry::enterCategory(QStringLiteral("bench"));
        QCoreApplication::processEvents();
    }

    void key(int key, bool repeat)
    {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, QString(), repeat);
        QApplication::sendEvent(column->list(), &event);
        QCoreApplication::processEvents();
    }

    struct ApplicationFirst
    {
        ApplicationFirst() { tolvek::bench::ensureApplication(); }
    } application;
    StepClock clock;
    QWidget window;
    tolvek::CategorySidebar *column;
};

} // namespace

// Rebuilding the column as a screen does after each choice.
static void BM_CategorySidebarRebuild(benchmark::State &state)
{
    Column c(int(state.range(0)));
    const tolvek::CategorySidebarInputs in = inputs(int(state.range(0)));
    for (auto _ : state)
        c.column->setInputs(in);
}
BENCHMARK(BM_CategorySidebarRebuild)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond);

// One accepted repeat of a held arrow key (three rows) with its frame; target: under 16 ms at 10^5.
static void BM_CategorySidebarHeldStep(benchmark::State &state)
{
    Column c(int(state.range(0)));
    const int last = int(state.range(0));
    int direction = Qt::Key_Down;
    for (auto _ : state) {
        const int row = c.column->list()->currentIndex().row();
        if (row >= last)
            direction = Qt::Key_Up;
        else if (row <= 0)
            direction = Qt::Key_Down;
        c.key(direction, true);
    }
}
BENCHMARK(BM_CategorySidebarHeldStep)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond);

// A single press that wraps from the first row to the last one and back: two jumps per iteration.
static void BM_CategorySidebarJumpToLast(benchmark::State &state)
{
    Column c(int(state.range(0)));
    for (auto _ : state) {
        c.key(Qt::Key_Up, false);
        c.key(Qt::Key_Down, false);
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_CategorySidebarJumpToLast)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond);
