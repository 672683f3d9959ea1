#include "core/library/library_scanner.h"
#include "core/library/private_library.h"
#include "features/library/private_category_screen.h"
#include "l10n/app_localizations.h"
#include "offscreen_application.h"
#include "support/temp_app_root.h"

#include <QCoro/QCoroTask>
#include <QImage>
#include <QListView>
#include <QScrollBar>
#include <QTest>
#include <benchmark/benchmark.h>

// A private-library category page in a 1280 × 720 window over 5,000 entries of one source: from a rescan to the
// first screenful painted (the scan answers at once; the model is rebuilt and the view painted), and scrolled by a
// page and painted, for the video list and the photo grid. The entries' files do not exist: photo tiles paint their
// broken-image mark once their decode failed off the interface thread.

namespace {

using tolvek::MediaEntry;
using tolvek::PrivateCategory;
using tolvek::PrivateKind;

constexpr int kEntries = 5'000;

/// A scanner that answers the same 5,000 entries at once.
class StandScanner final : public tolvek::LibraryScanner
{
public:
    explicit StandScanner(bool bilder)
    {
        for (int i = 0; i < kEntries; ++i) {
            MediaEntry e;
            e.name = bilder ? QStringLiteral("IMG_%1.jpg").arg(i, 5, 10, QLatin1Char('0'))
                            : QStringLiteral("Film.Nummer.%1.2019.1080p.mkv").arg(i);
            e.isImage = bilder;
            e.file = QStringLiteral("/nirgends/%1").arg(e.name);
            e.size = 700'000'000 + i;
            e.folder = QStringLiteral("Ordner %1").arg(i % 40);
            entries << e;
        }
    }
    QCoro::Task<std::optional<tolvek::CategoryScan>> scanCategory(PrivateCategory) override
    {
        co_return tolvek::CategoryScan{entries};
    }
    QList<MediaEntry> entries;
};

struct ShownCategory
{
    explicit ShownCategory(PrivateKind kind) : scanner(kind == PrivateKind::image)
    {
        tolvek::PrivateLibrary::install(&library);
        tolvek::LibraryScanner::install(&scanner);
        QCoro::waitFor(library.init());
        const QString id = QCoro::waitFor(library.addCategory(QStringLiteral("Bench"), kind, false)).id;
        QCoro::waitFor(library.addLocalFolder(id, root.root()));
        window.resize(1280, 720);
        tolvek::setLocalizationScope(&window, QStringLiteral("en"));
        screen = new tolvek::PrivateCategoryScreen(id, std::nullopt, &window);
        screen->resize(window.size());
        window.show();
        if (!QTest::qWaitFor([this] { return screen->fertig(); }, 60'000))
            qFatal("The category did not load");
        QTest::qWait(50);
        image = QImage(screen->ansicht()->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    }
    ~ShownCategory()
    {
        delete screen;
        tolvek::LibraryScanner::install(nullptr);
        tolvek::PrivateLibrary::install(nullptr);
    }

    void paint()
    {
        image.fill(Qt::black);
        screen->ansicht()->viewport()->render(&image);
    }

    tolvek::test::TempAppRoot root;
    tolvek::PrivateLibrary library;
    StandScanner scanner;
    QWidget window;
    tolvek::PrivateCategoryScreen *screen = nullptr;
    QImage image;
};

void firstScreenful(benchmark::State &state, PrivateKind kind)
{
    tolvek::bench::ensureApplication();
    ShownCategory shown(kind);
    for (auto _ : state) {
        shown.screen->neuScannen();
        if (!QTest::qWaitFor([&] { return shown.screen->fertig(); }, 60'000))
            qFatal("The scan did not end");
        shown.paint();
    }
    state.counters["entries"] = double(shown.screen->ansicht()->model()->rowCount());
}

void pageScroll(benchmark::State &state, PrivateKind kind)
{
    tolvek::bench::ensureApplication();
    ShownCategory shown(kind);
    QScrollBar *bar = shown.screen->ansicht()->verticalScrollBar();
    for (auto _ : state) {
        const int next = bar->value() + bar->pageStep();
        bar->setValue(next > bar->maximum() ? 0 : next);
        shown.paint();
    }
    state.counters["entries"] = double(shown.screen->ansicht()->model()->rowCount());
}

} // namespace

static void BM_LibraryVideosFirstScreenful(benchmark::State &state)
{
    firstScreenful(state, PrivateKind::video);
}
BENCHMARK(BM_LibraryVideosFirstScreenful)->Unit(benchmark::kMillisecond);

static void BM_LibraryVideosPageScroll(benchmark::State &state)
{
    pageScroll(state, PrivateKind::video);
}
BENCHMARK(BM_LibraryVideosPageScroll)->Unit(benchmark::kMillisecond);

static void BM_LibraryPhotosFirstScreenful(benchmark::State &state)
{
    firstScreenful(state, PrivateKind::image);
}
BENCHMARK(BM_LibraryPhotosFirstScreenful)->Unit(benchmark::kMillisecond);

static void BM_LibraryPhotosPageScroll(benchmark::State &state)
{
    pageScroll(state, PrivateKind::image);
}
BENCHMARK(BM_LibraryPhotosPageScroll)->Unit(benchmark::kMillisecond);
