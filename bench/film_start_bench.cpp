// A film's start in numbers, on a private Xvfb and a loopback file: the time from OK on the film page's play button
// to the film's first picture on screen, against a plain libmpv player opening the same file in the same run. The
// page's sync check answers at once, so that the measure is the player's. Target: at most 1.05 x the plain player.
//
// The measuring runs in a child on the display, one page and one plain player per run after one unmeasured run that
// warms the engine; the parent serves the file.
//
//   build/bench/tolvek_film_start_bench [runs]      5 runs when not given

#include "core/player/engine_module.h"
#include "core/sync/sync_service.h"
#include "core/xtream/vod_library.h"
#include "erstes_bild.h"
#include "features/vod/vod_detail_screen.h"
#include "l10n/app_localizations.h"
#include "median.h"
#include "player/video_view.h"
#include "support/engine_module_path.h"
#include "support/ffmpeg_stream.h"
#include "support/http_test_server.h"
#include "support/private_display.h"
#include "support/temp_app_root.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tolvek;
using namespace tolvek::test;
using namespace Qt::StringLiterals;

namespace {

constexpr double kFilmZielFaktor = 1.05;
constexpr char kFilmAdresse[] = "TOLVEK_FILM_URL";
constexpr char kFilmLaeufe[] = "TOLVEK_FILM_RUNS";

class SofortAbgleich final : public SyncService
{
public:
    QCoro::Task<> holenWennNeuer() override { co_return; }
};

// One film page in a window of the television's size: from OK on its play button to the film's first picture, in
// ms; none when no picture came within 20 s.
std::optional<double> filmErstesBild(const QString &adresse)
{
    VodItem::Fields f;
    f.streamId = 7;
    f.title = u"Tiefsee"_s;
    f.url = adresse;
    VodLibrary bibliothek{
        []() -> QCoro::Task<ProviderResult<QList<VodItem>>> { co_return ProviderResult<QList<VodItem>>{{}}; }};
    VodDetailUmgebung umgebung;
    umgebung.details = [](VodItem film) -> QCoro::Task<ProviderResult<VodItem>> {
        co_return ProviderResult<VodItem>{film};
    };
    umgebung.bibliothek = &bibliothek;
    QWidget fenster;
    setLocalizationScope(&fenster, u"en"_s);
    fenster.resize(960, 540);
    auto *lage = new QVBoxLayout(&fenster);
    lage->setContentsMargins(0, 0, 0, 0);
    auto *seite = new VodDetailScreen(VodItem(f), XtreamClient(XtreamConfig{}), false, {}, umgebung, &fenster);
    lage->addWidget(seite);
    fenster.show();
    auto *play = seite->findChild<QPushButton *>(u"poster-play"_s);
    if (!QTest::qWaitForWindowExposed(&fenster, 10'000) || !QTest::qWaitFor([&] { return play->isEnabled(); }))
        return std::nullopt;
    play->setFocus();

    std::optional<double> dauer;
    QElapsedTimer uhr;
    bool beobachtet = false;
    uhr.start();
    QTest::keyClick(play, Qt::Key_Space);
    (void)QTest::qWaitFor(
        [&] {
            if (!beobachtet) {
                if (auto *view = seite->findChild<VideoView *>()) {
                    beobachtet = true;
                    bench::beimErstenBild(view, [&] { dauer = double(uhr.nsecsElapsed()) / 1e6; });
                }
            }
            return dauer.has_value();
        },
        20'000);
    return dauer;
}

int alsKind(int argc, char **argv)
{
    qputenv("QT_SCALE_FACTOR", "1");
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"Tolvek"_s);
    EngineModule::setProcessPath(engineModulePath());
    TempAppRoot wurzel;
    SofortAbgleich abgleich;
    SyncService::install(&abgleich);
    const QString adresse = qEnvironmentVariable(kFilmAdresse);
    const int laeufe = qEnvironmentVariableIntValue(kFilmLaeufe);
    // Warms the engine and the caches of both players.
    (void)bench::plainErstesBild(adresse);
    (void)filmErstesBild(adresse);
    for (int i = 0; i < laeufe; ++i) {
        const std::optional<double> plain = bench::plainErstesBild(adresse);
        const std::optional<double> film = filmErstesBild(adresse);
        if (!plain || !film)
            return 2;
        std::printf("film picture_ms=%.1f plain_ms=%.1f\n", *film, *plain);
        std::fflush(stdout);
    }
    SyncService::install(nullptr);
    return 0;
}

int alsMessung(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int laeufe = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 5;
    PrivateDisplay x;
    const std::optional<QString> display = x.open();
    if (!display) {
        std::printf("film start benchmark skipped: no X display and no Xvfb that starts\n");
        return 0;
    }
    const std::optional<QByteArray> film = makeTestTransportStream(20);
    if (!film) {
        std::printf("film start benchmark skipped: ffmpeg with libx264 is not installed\n");
        return 0;
    }
    HttpTestServer server;
    if (!server.start()) {
        std::printf("film start benchmark skipped: no loopback port\n");
        return 0;
    }
    server.onFile("/movie/u/p/7.ts", *film, HttpTestServer::Ranges::honoured, {{"Content-Type", "video/mp2t"}});

    QProcessEnvironment umgebung = QProcessEnvironment::systemEnvironment();
    umgebung.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    umgebung.insert(u"DISPLAY"_s, *display);
    umgebung.insert(QString::fromLatin1(kFilmAdresse), server.baseUrl() + u"/movie/u/p/7.ts"_s);
    umgebung.insert(QString::fromLatin1(kFilmLaeufe), QString::number(laeufe));
    QProcess kind;
    kind.setProcessEnvironment(umgebung);
    QEventLoop schleife;
    QObject::connect(&kind, &QProcess::finished, &schleife, &QEventLoop::quit);
    QTimer::singleShot(60'000 + laeufe * 60'000, &schleife, &QEventLoop::quit);
    kind.start(QCoreApplication::applicationFilePath(), {});
    // The file is served on this thread while the child runs.
    schleife.exec();
    if (kind.state() != QProcess::NotRunning) {
        kind.kill();
        kind.waitForFinished(5'000);
        std::fprintf(stderr, "the measuring child did not end in time\n");
        return 1;
    }
    const QString ausgabe = QString::fromUtf8(kind.readAllStandardOutput());
    if (kind.exitStatus() != QProcess::NormalExit || kind.exitCode() != 0) {
        std::fprintf(stderr, "the measuring child failed with %d\n%s%s", kind.exitCode(), qPrintable(ausgabe),
                     kind.readAllStandardError().constData());
        return 1;
    }
    std::vector<double> bild, plain;
    const QRegularExpression zeile(u"film picture_ms=([\\d.]+) plain_ms=([\\d.]+)"_s);
    for (QRegularExpressionMatchIterator it = zeile.globalMatch(ausgabe); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        bild.push_back(m.captured(1).toDouble());
        plain.push_back(m.captured(2).toDouble());
        std::printf("run %zu: film's picture %.1f ms, plain libmpv %.1f ms\n", bild.size(), bild.back(), plain.back());
    }
    if (bild.empty())
        return 1;
    const double b = bench::median(bild), p = bench::median(plain);
    std::printf("Median of %zu runs, a 20-s loopback file:\n", bild.size());
    std::printf("  OK on play to the film's picture  %8.1f ms\n", b);
    std::printf("  plain libmpv to first picture     %8.1f ms\n", p);
    std::printf("  picture / plain libmpv            %8.2f (target at most %.2f: %s)\n", b / p, kFilmZielFaktor,
                b <= p * kFilmZielFaktor ? "met" : "missed");
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    return qEnvironmentVariableIsSet(kFilmAdresse) ? alsKind(argc, argv) : alsMessung(argc, argv);
}
