#include "app_loader.h"
#include "channel_hub.h"
#include "end_on_lost_display.h"
#include "host_plugin_registry.h"
#include "main_window.h"
#include "plugins/plugins.h"

#include "core/config/app_theme.h"
#include "core/utils/method_channel.h"
#include "features/shared/tv_scale.h"
#include "host/method_codec.h"
#include "support/build_paths.h"
#include "support/display_run.h"
#include "support/other_x_client.h"
#include "support/private_display.h"
#include "support/temp_app_root.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QOpenGLWidget>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <gtest/gtest.h>

#include <limits>
#include <link.h>

using namespace tolvek;
using namespace tolvek::runner;

namespace {

// Records which registrars were asked for and which channels each plug-in opened.
class RecordingRegistry final : public PluginRegistry
{
public:
    class RecordingRegistrar final : public Registrar
    {
    public:
        RecordingRegistrar(const QString &key, host::ChannelRegistry &channels, RecordingRegistry &owner)
            : Registrar(key, channels, nullptr), m_owner(owner)
        {}
        void addMethodChannel(const QString &channel, MethodHandler handler) override
        {
            m_owner.registered << key();
            Registrar::addMethodChannel(channel, std::move(handler));
        }

    private:
        RecordingRegistry &m_owner;
    };

    explicit RecordingRegistry(host::ChannelRegistry &channels) : m_channels(channels) {}
    std::unique_ptr<Registrar> registrarFor(const QString &key) override
    {
        asked << key;
        return std::make_unique<RecordingRegistrar>(key, m_channels, *this);
    }

    QStringList asked;
    QStringList registered;

private:
    host::ChannelRegistry &m_channels;
};

// A TV box's window is its screen, which at the TV scale is 540 logical pixels high: 600 would not fit.
TEST(RunnerWindow, InTvModeTheWindowIsFullScreenAndMayBe540High)
{
    MainWindow window(true);
    EXPECT_TRUE(window.windowState() & Qt::WindowFullScreen);
    EXPECT_EQ(window.geometry(), window.screen()->geometry());
    EXPECT_EQ(window.minimumSize(), QSize(960, 540).boundedTo(window.screen()->geometry().size()));
    EXPECT_FALSE(MainWindow().windowState() & Qt::WindowFullScreen);
}

TEST(RunnerWindow, ClosingTheOnlyWindowEndsTheEventLoop)
{
    ASSERT_TRUE(QGuiApplication::quitOnLastWindowClosed());
    MainWindow window;
    window.show();
    QTimer::singleShot(0, &window, &QWidget::close);
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(7); });
    guard.start(10000);
    EXPECT_EQ(QCoreApplication::exec(), 0) << "the loop ended by closing, not by the guard";
}

// Set in the child that shows the window on an X display.
constexpr char kRunnerFensterKind[] = "TOLVEK_RUNNER_FENSTER_KIND";

// Whether this is the child that runs a test's body on an X display.
bool imKind()
{
    return qEnvironmentVariableIsSet(kRunnerFensterKind);
}

// Runs the current test again in a child on an X display without a window manager whose screen has `screen`
// pixels.
void aufDemDisplay(QSize screen)
{
    const test::DisplayRun lauf = test::runOnDisplay(kRunnerFensterKind, {}, screen);
    if (lauf.skipped)
        std::fprintf(stderr, "skipped on %dx%d: %s\n", screen.width(), screen.height(), qPrintable(lauf.output));
    else
        EXPECT_TRUE(lauf.passed) << screen.width() << "x" << screen.height() << "\n" << lauf.output.toStdString();
}

// Makes Qt build the window's native window anew, as the first video view does.
void ersteVideoAnsicht(MainWindow &window)
{
    const WId vorher = window.winId();
    auto *video = new QOpenGLWidget(window.contentSlot());
    video->resize(320, 240);
    video->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.winId() != vorher; }, 10'000)) << "Qt kept the native window";
}

// The window opens at 1280 x 800 where that fits the screen's free area, else it fits the free area; it asks for
// the keyboard itself, and keeps it when the first video view makes Qt build its native window anew (on an X
// server without a window manager too).
TEST(RunnerWindow, OpensAtItsSizeWithinTheScreenAndKeepsTheKeyboardThroughTheFirstVideo)
{
    if (!imKind()) {
        for (const QSize screen : {QSize(1920, 1080), QSize(1280, 720)})
            aufDemDisplay(screen);
        return;
    }
    MainWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QRect frei = window.screen()->availableGeometry();
    if (frei.width() >= 1280 && frei.height() >= 800)
        EXPECT_EQ(window.size(), QSize(1280, 800));
    else
        EXPECT_TRUE(frei.contains(window.frameGeometry())) << "a window larger than the screen hides its bars";
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window, 10'000)) << "the window asks for the keyboard once shown";
    ASSERT_NO_FATAL_FAILURE(ersteVideoAnsicht(window));
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window, 10'000));
    window.resize(400, 300);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.size() == QSize(960, 600).boundedTo(frei.size()); }))
        << window.width() << "x" << window.height();
}

// Under a window manager the window with its title bar lies within the screen's free area: 1280 x 800 where that
// fits with the frame, maximised where the frame would push the bottom edge off a screen as high as the window; the
// first video view keeps it so.
TEST(RunnerWindow, UnderAWindowManagerTheWindowWithItsFrameStaysOnTheScreen)
{
    if (!imKind()) {
        for (const QSize screen : {QSize(1920, 1080), QSize(1280, 800)}) {
            const test::DisplayRun lauf = test::runOnDisplay(kRunnerFensterKind, {}, screen, true);
            if (lauf.skipped)
                GTEST_SKIP() << lauf.output.toStdString();
            EXPECT_TRUE(lauf.passed) << screen.width() << "x" << screen.height() << "\n" << lauf.output.toStdString();
        }
        return;
    }
    MainWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Qt makes the window handle anew with the first video view.
    const auto rahmen = [&] { return window.windowHandle()->frameGeometry(); };
    const auto raender = [&] { return window.windowHandle()->frameMargins(); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return !raender().isNull(); }, 10'000)) << "no frame came";
    const QRect frei = window.screen()->availableGeometry();
    const QSize mitRahmen = QSize(1280, 800).grownBy(raender());
    const bool passtMitRahmen = mitRahmen.width() <= frei.width() && mitRahmen.height() <= frei.height();
    const auto aufDemSchirm = [&] {
        return frei.contains(rahmen()) &&
               (passtMitRahmen ? window.size() == QSize(1280, 800) && !window.isMaximized() : window.isMaximized());
    };
    EXPECT_TRUE(QTest::qWaitFor(aufDemSchirm))
        << "frame " << rahmen().height() << " high at y " << rahmen().y() << ", free " << frei.height();
    ASSERT_NO_FATAL_FAILURE(ersteVideoAnsicht(window));
    EXPECT_TRUE(QTest::qWaitFor(aufDemSchirm))
        << "after the first video: frame " << rahmen().height() << " high at y " << rahmen().y();
}

// A TV box without a window manager: at the TV scale the window covers exactly its screen, 1920 x 1080 pixels that
// are 960 x 540 logical ones, takes the keyboard without help, and keeps both through the first video view.
TEST(RunnerWindow, OnATelevisionTheWindowCoversItsScreenAndHoldsTheKeyboard)
{
    if (!imKind())
        return aufDemDisplay({1920, 1080});
    TvScale::apply(TvScale::factorFor(QGuiApplication::primaryScreen()));
    MainWindow window(true);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QScreen *screen = window.screen();
    ASSERT_EQ(screen->geometry(), QRect(0, 0, 960, 540));
    const auto bedecktDenSchirm = [&] {
        return window.geometry() == screen->geometry() && window.windowHandle()->geometry() == screen->geometry() &&
               (window.windowHandle()->windowStates() & Qt::WindowFullScreen);
    };
    EXPECT_TRUE(QTest::qWaitFor(bedecktDenSchirm)) << window.width() << "x" << window.height();
    EXPECT_EQ(window.grab().size(), QSize(1920, 1080));
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window, 10'000)) << "nothing else gives a television's window the keys";
    ASSERT_NO_FATAL_FAILURE(ersteVideoAnsicht(window));
    EXPECT_TRUE(QTest::qWaitFor(bedecktDenSchirm)) << "the new native window is the screen as well";
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window, 10'000));
}

// A window of the program that another client of the display destroys (as "xdotool windowclose" does) is closed as the
// window manager's close would: a dialog in a window of its own over the main window (as the folder picker is) gives
// the main window back to the user, and the main window's close ends the event loop. The native window that Qt makes
// anew for the first video view is not taken for one destroyed.
TEST(RunnerWindow, AWindowDestroyedByAnotherClientIsClosedAsByTheWindowManager)
{
    if (!imKind())
        return aufDemDisplay({1280, 800});
    MainWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_NO_FATAL_FAILURE(ersteVideoAnsicht(window));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    test::OtherXClient anderer;
    ASSERT_TRUE(anderer.connected());
    auto *dialog = new QDialog(&window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    std::optional<int> ergebnis;
    QObject::connect(dialog, &QDialog::finished, [&](int wie) { ergebnis = wie; });
    dialog->open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    ASSERT_EQ(QGuiApplication::modalWindow(), dialog->windowHandle());
    ASSERT_TRUE(anderer.destroyWindow(std::uint32_t(dialog->winId())));
    EXPECT_TRUE(QTest::qWaitFor([&] { return ergebnis.has_value(); }, 10'000)) << "the dialog stays without its window";
    EXPECT_EQ(ergebnis, QDialog::Rejected);
    EXPECT_EQ(QGuiApplication::modalWindow(), nullptr) << "the main window stays blocked";
    EXPECT_TRUE(window.isVisible()) << "the native window Qt made anew was taken for one destroyed";

    ASSERT_TRUE(anderer.destroyWindow(std::uint32_t(window.winId())));
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(7); });
    guard.start(10000);
    EXPECT_EQ(QCoreApplication::exec(), 0) << "the loop ended by the guard: the program runs on without its window";
}

TEST(RunnerPlugins, RegistersInTheFixedOrderAndSkipsMediaLibraries)
{
    ChannelHub hub;
    RecordingRegistry registry(hub);
    registerGeneratedPlugins(registry);
    const QStringList order{"DeviceInfoPlugin",     "FilePickerPlugin",     "LocalNotificationsPlugin",
                            "SecureStoragePlugin",  "MediaLibrariesPlugin", "VideoOutputPlugin",
                            "BarcodeScannerPlugin", "PackageInfoPlugin",    "AudioRecorderPlugin",
                            "PreferencesPlugin",    "UrlLauncherPlugin",    "KeepAwakePlugin",
                            "WebViewPlugin"};
    EXPECT_EQ(registry.asked, order);
    QStringList expected = order;
    expected.removeAll(QStringLiteral("MediaLibrariesPlugin"));
    EXPECT_EQ(registry.registered, expected) << "each of the other twelve exactly once";
    for (const char *channel : {"qvn/tasten", "qvn/install", "qvn/autostart", "qvn/exo/events"})
        EXPECT_FALSE(hub.hasHandler(QString::fromLatin1(channel))) << channel;
}

TEST(RunnerChannels, UnansweredCallsFailAtOnceAndPluginsAnswer)
{
    ChannelHub hub;
    HostPluginRegistry registry(hub, nullptr);
    registerGeneratedPlugins(registry);
    MethodChannel::setRegistry(&hub);

    // The reply of an unhandled channel arrives before invoke returns: nothing waits.
    auto missing = MethodChannel(QStringLiteral("qvn/install")).invoke(QStringLiteral("darf"));
    ASSERT_TRUE(missing.isReady());
    const MethodCallResult none = QCoro::waitFor(std::move(missing));
    EXPECT_TRUE(none.notImplemented);
    EXPECT_TRUE(none.errorMessage.contains(QStringLiteral("qvn/install")));

    const auto stub = QCoro::waitFor(MethodChannel(QString::fromLatin1(kWebViewChannel)).invoke("load"));
    EXPECT_TRUE(stub.notImplemented);

    const auto info = QCoro::waitFor(MethodChannel(QString::fromLatin1(kPackageInfoChannel)).invoke("getAll"));
    ASSERT_TRUE(info.ok);
    EXPECT_EQ(info.value.toMap().value(QStringLiteral("version")), QStringLiteral(TOLVEK_VERSION));

    const auto device = QCoro::waitFor(MethodChannel(QString::fromLatin1(kDeviceInfoChannel)).invoke("deviceInfo"));
    ASSERT_TRUE(device.ok);
    EXPECT_GT(device.value.toMap().value(QStringLiteral("memorySize")).toLongLong(), 0);
    MethodChannel::setRegistry(nullptr);
}

// Answers nothing and drops every reply, as a broken host would.
class DroppingRegistry final : public host::ChannelRegistry
{
public:
    void setHandler(const QString &, Handler) override {}
    void send(const QString &, const QByteArray &, ReplyFn) override {}
};

// A caller never waits for good: a result that a plug-in drops, at once or later, answers with an error, and so
// does a value the codec cannot carry.
TEST(RunnerChannels, DroppedRepliesAndUnsendableValuesAnswerWithAnError)
{
    ChannelHub hub;
    MethodChannel::setRegistry(&hub);
    Registrar registrar(QStringLiteral("TestPlugin"), hub, nullptr);
    std::shared_ptr<MethodResult> kept;
    registrar.addMethodChannel(QStringLiteral("test/plugin"),
                               [&kept](const QString &method, const QVariant &, std::shared_ptr<MethodResult> result) {
                                   if (method == QLatin1String("later"))
                                       kept = std::move(result);
                                   else if (method == QLatin1String("url"))
                                       result->success(QUrl(QStringLiteral("http://x.example")));
                               });
    const MethodChannel channel(QStringLiteral("test/plugin"));

    auto dropped = channel.invoke(QStringLiteral("forget"));
    ASSERT_TRUE(dropped.isReady());
    const MethodCallResult now = QCoro::waitFor(std::move(dropped));
    EXPECT_FALSE(now.ok || now.notImplemented);
    EXPECT_EQ(now.errorCode, QStringLiteral("no_reply"));

    auto held = channel.invoke(QStringLiteral("later"));
    EXPECT_FALSE(held.isReady()) << "the plug-in still holds the result";
    QTimer::singleShot(0, [&kept] { kept.reset(); });
    EXPECT_EQ(QCoro::waitFor(std::move(held)).errorCode, QStringLiteral("no_reply"));

    EXPECT_EQ(QCoro::waitFor(channel.invoke(QStringLiteral("url"))).errorCode, QStringLiteral("bad_result"));
    const MethodCallResult unsent = QCoro::waitFor(
        channel.invoke(QStringLiteral("forget"), QVariant::fromValue(std::numeric_limits<quint64>::max())));
    EXPECT_EQ(unsent.errorCode, QStringLiteral("bad_arguments"));
    EXPECT_TRUE(unsent.errorMessage.contains(QStringLiteral("18446744073709551615")));

    DroppingRegistry dropping;
    MethodChannel::setRegistry(&dropping);
    EXPECT_EQ(QCoro::waitFor(channel.invoke(QStringLiteral("any"))).errorCode, QStringLiteral("no_reply"));
    MethodChannel::setRegistry(nullptr);
}

// Among the file names of loaded libraries, those of the media and web engines and of the graphics driver.
QStringList engineLibraries(const QStringList &loaded)
{
    QStringList found;
    for (const QString &name : loaded)
        for (const char *part : {"libmpv.so", "libavcodec.so", "libavformat.so", "libavutil.so",
                                 "libQt6WebEngineCore.so", "libGLX_", "libEGL_", "_dri.so", "libgallium", "libLLVM"})
            if (name.contains(QLatin1String(part)))
                found.append(name);
    return found;
}

// The file names of the libraries this process has loaded.
QStringList loadedLibraries()
{
    QStringList found;
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) {
            static_cast<QStringList *>(data)->append(
                QString::fromLocal8Bit(info->dlpi_name).section(QLatin1Char('/'), -1));
            return 0;
        },
        &found);
    return found;
}

TEST(RunnerLoader, RefusesMissingOrMismatchedLibrariesAndLoadsApp)
{
    test::TempAppRoot root; // the loaded App starts for real and writes its files below the root
    AppLoader missing(QStringLiteral("/nonexistent/libApp.so"));
    EXPECT_FALSE(missing.load());
    EXPECT_FALSE(missing.errorString().isEmpty());
    EXPECT_EQ(missing.start(TolvekHost{TOLVEK_HOST_API_VERSION, nullptr, nullptr, nullptr, nullptr}), -1);

    AppLoader mismatched(test::fakeAppPath());
    EXPECT_FALSE(mismatched.load());
    EXPECT_TRUE(mismatched.errorString().contains(QStringLiteral("passt nicht")))
        << qPrintable(mismatched.errorString());

    AppLoader real(test::realAppPath());
    ASSERT_TRUE(real.load()) << qPrintable(real.errorString());
    EXPECT_FALSE(real.applyTvScale()) << "no TV mode stored: the desktop's scale stays";
    EXPECT_EQ(QGuiApplication::primaryScreen()->devicePixelRatio(), 1.0);
    QWidget slot;
    ChannelHub hub;
    TolvekErrorHandler handler = nullptr;
    TolvekDisplayLostHandler lastSaves = nullptr;
    EXPECT_EQ(real.start(TolvekHost{TOLVEK_HOST_API_VERSION, &slot, &hub, &handler, &lastSaves}), 0);
    EXPECT_NE(handler, nullptr) << "App installs its handler for escaped exceptions";
    EXPECT_NE(lastSaves, nullptr) << "App installs its last saves for a lost display";
    // App fills the slot from its event loop; a busy machine may take a while.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !slot.findChildren<QWidget *>().isEmpty(); }, 10000))
        << "App fills the content slot";
    const QStringList engines = engineLibraries(loadedLibraries());
    EXPECT_TRUE(engines.isEmpty()) << "App starts with " << qPrintable(engines.join(u' '));
}

// What the window watcher writes for the real program started by a new user (a fresh home folder) on a private
// display; empty, with the test skipped, where there is no watcher or no display.
void ersterStartBeobachtet(const char *option, QStringList &zeilen)
{
#ifndef TOLVEK_START_TIMER
    Q_UNUSED(option);
    Q_UNUSED(zeilen);
    GTEST_SKIP() << "the window watcher needs the xcb headers";
#else
    test::PrivateDisplay x;
    const std::optional<QString> display = x.open();
    if (!display)
        GTEST_SKIP() << "no X display and no Xvfb that starts";
    test::TempAppRoot root;
    QProcessEnvironment umgebung = QProcessEnvironment::systemEnvironment();
    umgebung.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    umgebung.insert(QStringLiteral("DISPLAY"), *display);
    QProcess waechter;
    waechter.setProcessEnvironment(umgebung);
    waechter.start(QStringLiteral(TOLVEK_START_TIMER), {QString::fromLatin1(option), QStringLiteral(TOLVEK_PROGRAM)});
    EXPECT_TRUE(waechter.waitForFinished(90'000));
    const QString fehler = QString::fromUtf8(waechter.readAllStandardError());
    EXPECT_EQ(waechter.exitCode(), 0) << fehler.toStdString();
    zeilen = QString::fromUtf8(waechter.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
#endif
}

// The real program shows its first window before it loads either engine or the graphics driver: the window
// watcher stops it at that moment and lists what it has loaded.
TEST(RunnerStart, ShowsItsFirstWindowWithoutEnginesOrGraphicsDriver)
{
    QStringList zeilen;
    ASSERT_NO_FATAL_FAILURE(ersterStartBeobachtet("--libraries", zeilen));
    if (IsSkipped())
        return;
    ASSERT_FALSE(zeilen.isEmpty());
    const QStringList geladen = zeilen.mid(1);
    EXPECT_TRUE(geladen.contains(QStringLiteral("libApp.so"))) << "App was not loaded at the first window";
    const QStringList engines = engineLibraries(geladen);
    EXPECT_TRUE(engines.isEmpty()) << "loaded before the first window: " << qPrintable(engines.join(u' '));
}

// The first picture the user sees is the splash in the theme's dark background, never an empty light grey window.
TEST(RunnerStart, TheFirstFrameIsTheThemesBackground)
{
    QStringList zeilen;
    ASSERT_NO_FATAL_FAILURE(ersterStartBeobachtet("--first-frame", zeilen));
    if (IsSkipped())
        return;
    ASSERT_EQ(zeilen.size(), 2) << qPrintable(zeilen.join(u' '));
    const QColor erstes(zeilen[1]);
    const QColor grund = AppAccent::byName(QString()).background();
    // The splash's edge shades the background a little darker.
    EXPECT_LE(std::max({std::abs(erstes.red() - grund.red()), std::abs(erstes.green() - grund.green()),
                        std::abs(erstes.blue() - grund.blue())}),
              24)
        << "first frame " << qPrintable(erstes.name()) << ", theme " << qPrintable(grund.name());
}

// The real program loses its display (another client cuts its connection, as "xdotool windowkill" does and as the X
// server's end does): it ends by itself with the code of a failure, and its log's last line says why.
TEST(RunnerStart, ALostDisplayEndsTheProgramWithTheReasonInItsLog)
{
    if (!imKind())
        return aufDemDisplay({1280, 800});
    test::TempAppRoot root;
    QProcess programm;
    programm.setProcessChannelMode(QProcess::MergedChannels);
    programm.start(test::programPath(), {});
    ASSERT_TRUE(programm.waitForStarted());
    test::OtherXClient anderer;
    ASSERT_TRUE(anderer.connected());
    QList<std::uint32_t> fenster;
    // App shows the window once it has started, its last saves installed.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            fenster = anderer.shownWindowIds(programm.processId());
            return !fenster.isEmpty() || programm.state() == QProcess::NotRunning;
        },
        60'000));
    ASSERT_FALSE(fenster.isEmpty()) << "the program shows no window: " << programm.readAll().toStdString();
    ASSERT_TRUE(anderer.killClient(fenster.first()));
    const bool beendet = programm.waitForFinished(30'000);
    if (!beendet) {
        programm.kill();
        programm.waitForFinished();
    }
    const QString ausgabe = QString::fromUtf8(programm.readAll());
    ASSERT_TRUE(beendet) << "the program runs on without its display";
    EXPECT_EQ(programm.exitStatus(), QProcess::NormalExit) << ausgabe.toStdString();
    EXPECT_EQ(programm.exitCode(), EndOnLostDisplay::kExitCode) << ausgabe.toStdString();
    QFile log(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/crash.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << log.fileName().toStdString();
    const QByteArray text = log.readAll().trimmed();
    EXPECT_TRUE(text.mid(text.lastIndexOf('\n') + 1).endsWith("SITZUNG ENDE Anzeige verloren"))
        << text.right(1500).toStdString();
}

// What the runner tells the user when the application does not start, or when another start already runs, comes from
// the application, in the language the settings hold: a folder that cannot be written is named as such, not taken
// for another start.
TEST(RunnerLoader, StartFailuresAreToldInTheUsersLanguage)
{
    test::TempAppRoot root;
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    ASSERT_TRUE(QDir().mkpath(dir));
    QFile settings(dir + QStringLiteral("/settings.json"));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write(R"({"appLanguage":"de"})");
    settings.close();
    AppLoader real(test::realAppPath());
    ASSERT_TRUE(real.load()) << qPrintable(real.errorString());
    const QString ordner = real.startText(TOLVEK_APP_FOLDER_UNUSABLE);
    EXPECT_TRUE(ordner.startsWith(QStringLiteral("Tolvek kann nicht in seinen Ordner"))) << qPrintable(ordner);
    EXPECT_TRUE(ordner.contains(dir)) << qPrintable(ordner);
    EXPECT_EQ(real.startText(TOLVEK_APP_ALREADY_RUNNING_UNREACHABLE),
              QStringLiteral("Tolvek läuft bereits, antwortet aber nicht. Beende es, bevor du es neu startest."));
    EXPECT_EQ(real.startText(TOLVEK_APP_ALREADY_RUNNING).toStdString(),
              "Tolvek läuft bereits; sein Fenster ist jetzt vorn.");

    settings.open(QIODevice::WriteOnly | QIODevice::Truncate);
    settings.write(R"({"appLanguage":"en"})");
    settings.close();
    EXPECT_EQ(real.startText(1), QStringLiteral("Tolvek could not be started."));
    EXPECT_EQ(real.startText(TOLVEK_APP_ALREADY_RUNNING).toStdString(),
              "Tolvek is already running; its window is now in front.");

    // Without a choice the system's language counts, and a code outside the catalogue (a system in "C", a stale
    // setting) is told as the interface would show it: it once ended the later start with an exception.
    settings.open(QIODevice::WriteOnly | QIODevice::Truncate);
    settings.write("{}");
    settings.close();
    const QString systemsSprache = real.startText(TOLVEK_APP_ALREADY_RUNNING);
    EXPECT_FALSE(systemsSprache.isEmpty());
    settings.open(QIODevice::WriteOnly | QIODevice::Truncate);
    settings.write(R"({"appLanguage":"no"})");
    settings.close();
    EXPECT_EQ(real.startText(TOLVEK_APP_ALREADY_RUNNING), systemsSprache);
}

// The stored TV mode decides the scale before the first window: the screen becomes 540 logical pixels high.
TEST(RunnerLoader, AStoredTvModeScalesTheScreenTo540LogicalPixels)
{
    test::TempAppRoot root;
    // Where the loaded App keeps its settings: its own copy of the paths knows only the environment of the root.
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    ASSERT_TRUE(QDir().mkpath(dir));
    QFile settings(dir + QStringLiteral("/settings.json"));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write(R"({"tvMode":true})");
    settings.close();

    const QScreen *screen = QGuiApplication::primaryScreen();
    const qreal pixels = screen->geometry().height() * screen->devicePixelRatio();
    AppLoader real(test::realAppPath());
    ASSERT_TRUE(real.load()) << qPrintable(real.errorString());
    EXPECT_TRUE(real.applyTvScale());
    EXPECT_EQ(screen->geometry().height(), 540);
    EXPECT_NEAR(screen->devicePixelRatio(), pixels / 540.0, 1e-9);
    TvScale::apply(1.0);
}

} // namespace
