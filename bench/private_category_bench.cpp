#include "core/library/library_scanner.h"
#include "core/library/private_library.h"
#include "features/library/private_category_screen.h"
#include "l10n/app_localizations.h"
#include "offscreen_application.h"
#include "support/http_test_server.h"
#include "support/temp_app_root.h"
#include "thread_zeit.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QImage>
#include <QListView>
#include <QScrollBar>
#include <QTest>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <random>

// A private-library category page in a 1280 × 720 window over 5,000 entries of one source: from a rescan to the
// first screenful painted (the scan answers at once; the model is rebuilt and the view painted), and scrolled by a
// page and painted, for the video list and the photo grid. The entries' files do not exist: photo tiles paint their
// broken-image mark once their decode failed off the interface thread. And the page on a loopback WebDAV folder
// whose listing, at the size cap, holds one name of four million characters, or some 57,000 ordinary ones.

namespace {

using tolvek::MediaEntry;
using tolvek::PrivateCategory;
using tolvek::PrivateKind;
using tolvek::bench::threadZeitNs;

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

/// Gives the new category `id` its source.
using AddSource = std::function<void(tolvek::PrivateLibrary &library, const QString &id)>;

struct ShownCategory
{
    ShownCategory(PrivateKind kind, tolvek::LibraryScanner &scanner, const AddSource &addSource)
    {
        tolvek::PrivateLibrary::install(&library);
        tolvek::LibraryScanner::install(&scanner);
        QCoro::waitFor(library.init());
        const QString id = QCoro::waitFor(library.addCategory(QStringLiteral("Bench"), kind, false)).id;
        addSource(library, id);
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
    QWidget window;
    tolvek::PrivateCategoryScreen *screen = nullptr;
    QImage image;
};

/// The stand-in's 5,000 entries, as from one local folder.
struct StandCategory
{
    explicit StandCategory(PrivateKind kind)
        : scanner(kind == PrivateKind::image),
          shown(kind, scanner, [](tolvek::PrivateLibrary &library, const QString &id) {
              QCoro::waitFor(library.addLocalFolder(id, QDir::tempPath()));
          })
    {}

    StandScanner scanner;
    ShownCategory shown;
};

void firstScreenful(benchmark::State &state, PrivateKind kind)
{
    tolvek::bench::ensureApplication();
    StandCategory stand(kind);
    ShownCategory &shown = stand.shown;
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
    StandCategory stand(kind);
    ShownCategory &shown = stand.shown;
    QScrollBar *bar = shown.screen->ansicht()->verticalScrollBar();
    for (auto _ : state) {
        const int next = bar->value() + bar->pageStep();
        bar->setValue(next > bar->maximum() ? 0 : next);
        shown.paint();
    }
    state.counters["entries"] = double(shown.screen->ansicht()->model()->rowCount());
}

/// A WebDAV listing at the size cap: three films and one name of four million characters.
QByteArray listingWithOneHugeName()
{
    QByteArray liste = "<d:multistatus xmlns:d=\"DAV:\"><d:response><d:href>/nas/</d:href></d:response>";
    for (const char *film : {"Nordlicht.mkv", "Arena.mp4", "Reise nach Rom.mkv"})
        liste += QByteArray("<d:response><d:href>/nas/") + film + "</d:href></d:response>";
    const QByteArray vorher = "<d:response><d:href>/nas/";
    const QByteArray nachher = ".mkv</d:href></d:response></d:multistatus>";
    return liste + vorher + QByteArray(tolvek::kListingMaxBytes - liste.size() - vorher.size() - nachher.size(), 'x') +
           nachher;
}

/// A WebDAV listing at the size cap of ordinary names, about 57,000 films percent-encoded as servers send them, in no
/// order and in mixed case.
QByteArray listingOfManyNames()
{
    const QByteArray vorher = "<d:response><d:href>/nas/";
    const QByteArray nachher = "</d:href></d:response>";
    const QByteArray ende = "</d:multistatus>";
    QByteArrayList namen;
    for (int i = 0; i < 65'000; ++i)
        namen.append((i % 3 == 0 ? "film%20" : "Film%20") + QByteArray::number(i) + "%20(20" +
                     QByteArray::number(10 + i % 15) + ")-HD.mkv");
    std::shuffle(namen.begin(), namen.end(), std::mt19937(57));
    QByteArray liste = "<d:multistatus xmlns:d=\"DAV:\"><d:response><d:href>/nas/</d:href></d:response>";
    for (const QByteArray &name : std::as_const(namen)) {
        if (liste.size() + vorher.size() + name.size() + nachher.size() + ende.size() > tolvek::kListingMaxBytes)
            break;
        liste += vorher + name + nachher;
    }
    return liste + ende;
}

/// The interface thread's longest turn, in its own time, from a rescan until its result shows, its rows painted and
/// the pointer resting on each row shown in turn.
qint64 rescanAndHoverLongestTurn(tolvek::PrivateCategoryScreen &screen)
{
    qint64 laengster = 0;
    const auto turn = [&laengster](const auto &work) {
        const qint64 anfang = threadZeitNs();
        work();
        laengster = std::max(laengster, threadZeitNs() - anfang);
    };
    turn([&screen] { screen.neuScannen(); });
    while (!screen.fertig())
        turn([] { QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents); });
    QListView *view = screen.ansicht();
    turn([view] { view->viewport()->repaint(); });
    const QRect shown = view->viewport()->rect();
    for (int row = 0;
         row < view->model()->rowCount() && view->visualRect(view->model()->index(row, 0)).intersects(shown); ++row)
        turn([view, row] {
            QTest::mouseMove(view->viewport(), view->visualRect(view->model()->index(row, 0)).center());
            view->viewport()->repaint();
        });
    return laengster;
}

/// The page on a loopback WebDAV folder that lists `liste`, rescanned and hovered; counts its longest turn and rows.
void webdavListingLongestTurn(benchmark::State &state, const QByteArray &liste)
{
    tolvek::bench::ensureApplication();
    tolvek::test::HttpTestServer nas;
    if (!nas.start())
        qFatal("No loopback server");
    nas.on("/nas/", [&liste](const tolvek::test::HttpTestServer::Request &r) {
        return r.method == "PROPFIND" ? tolvek::test::HttpTestServer::Reply{.status = 207, .body = liste}
                                      : tolvek::test::HttpTestServer::Reply{.status = 404};
    });
    tolvek::LibraryScanner scanner;
    ShownCategory shown(PrivateKind::video, scanner, [&nas](tolvek::PrivateLibrary &library, const QString &id) {
        QCoro::waitFor(library.addNetworkSource(id, nas.baseUrl() + QStringLiteral("/nas/"), {}, {}));
    });
    qint64 laengster = 0;
    for (auto _ : state)
        laengster = std::max(laengster, rescanAndHoverLongestTurn(*shown.screen));
    state.counters["longest_turn_ms"] = double(laengster) / 1e6;
    state.counters["rows"] = double(shown.screen->ansicht()->model()->rowCount());
}

} // namespace

// The page on a loopback WebDAV folder whose listing at the cap holds one huge name. Target: no turn over 100 ms.
static void BM_WebdavListingWithAHugeNameAtTheCapLongestTurn(benchmark::State &state)
{
    webdavListingLongestTurn(state, listingWithOneHugeName());
}
BENCHMARK(BM_WebdavListingWithAHugeNameAtTheCapLongestTurn)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same page on a listing at the cap of about 57,000 ordinary names. Target: no turn over 100 ms.
static void BM_WebdavListingOfManyNamesAtTheCapLongestTurn(benchmark::State &state)
{
    webdavListingLongestTurn(state, listingOfManyNames());
}
BENCHMARK(BM_WebdavListingOfManyNamesAtTheCapLongestTurn)->Unit(benchmark::kMillisecond)->Iterations(5);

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
