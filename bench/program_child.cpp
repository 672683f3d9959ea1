/*
 * Runs the whole program as a child process, with code for both sides. The parent builds a
 * ProgramStage, then starts its own executable again through runProgramChild, whose event loop
 * keeps the provider answering; programChildOutput adds the capture of what the child printed. The
 * child enters through runAsProgramChild, which prepares environment and application before its
 * role runs, and setUpAccount is the walk through the setup screen for such a role. Exit code and
 * output streams carry the result back.
 */
#include "program_child.h"

#include "core/player/engine_module.h"
#include "features/home/home_shell.h"
#include "features/live/live_screen.h"
#include "features/live/live_screen_state.h"
#include "heap_arenas.h"
#include "support/engine_module_path.h"
#include "support/ffmpeg_stream.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace tolvek::bench {

std::unique_ptr<ProgramStage> ProgramStage::make(const char *name, int repeats, int channels)
{
    // The constructor is private, out of reach of std::make_unique. An early return below destroys
    // the half-built stage along with what it had opened.
    std::unique_ptr<ProgramStage> stage(new ProgramStage);
    const std::optional<QString> display = stage->m_x.open();
    if (!display) {
        std::printf("%s benchmark skipped: no X display and no Xvfb that starts\n", name);
        return nullptr;
    }
    stage->m_display = *display;
    const std::optional<QByteArray> stream = test::makeTestTransportStream(20);
    if (!stream) {
        std::printf("%s benchmark skipped: ffmpeg with libx264 is not installed\n", name);
        return nullptr;
    }
    // Members are destroyed in reverse order of declaration, so the provider goes before the root,
    // and the display last.
    stage->m_root.emplace();
    stage->m_provider.emplace(*stream, repeats, channels);
    if (!stage->m_provider->start()) {
        std::printf("%s benchmark skipped: no loopback port\n", name);
        return nullptr;
    }
    return stage;
}

bool runProgramChild(QProcess &child, const QString &display, const QProcessEnvironment &environment, qint64 timeoutMs,
                     const char *role, const std::function<void(QProcess &)> &started)
{
    QProcessEnvironment all = QProcessEnvironment::systemEnvironment();
    all.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    all.insert(u"DISPLAY"_s, display);
    // Inserted last, so the caller's entries win over the system's and over the two set above.
    all.insert(environment);
    child.setProcessEnvironment(all);
    QEventLoop loop;
    QObject::connect(&child, &QProcess::finished, &loop, &QEventLoop::quit);
    // The limit counts from here: the start and the `started` callback use up part of it.
    QTimer::singleShot(std::chrono::milliseconds(timeoutMs), &loop, &QEventLoop::quit);
    child.start(QCoreApplication::applicationFilePath(), {});
    if (!child.waitForStarted(10'000)) {
        std::fprintf(stderr, "%s: did not start\n", role);
        return false;
    }
    if (started)
        started(child);
    // The provider answers on this thread while the child runs.
    loop.exec();
    // Still running means that the loop ended on the limit, not on `finished`. The wait after the
    // kill lets the process end before its QProcess is destroyed.
    if (child.state() != QProcess::NotRunning) {
        child.kill();
        child.waitForFinished(5'000);
        std::fprintf(stderr, "%s: no end within %lld s\n", role, timeoutMs / 1000);
        return false;
    }
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        std::fprintf(stderr, "%s: failed with %d\n", role, child.exitCode());
        return false;
    }
    return true;
}

std::optional<QString> programChildOutput(const QString &display, const QProcessEnvironment &environment,
                                          qint64 timeoutMs, const char *role)
{
    QProcess child;
    const bool ok = runProgramChild(child, display, environment, timeoutMs, role);
    // Read before the result is checked, because a failed child's output is passed on as well, to
    // standard error.
    const QString output = QString::fromUtf8(child.readAllStandardOutput());
    if (!ok) {
        std::fprintf(stderr, "%s%s", qPrintable(output), child.readAllStandardError().constData());
        return std::nullopt;
    }
    return output;
}

int runAsProgramChild(int argc, char **argv, const std::function<int()> &role)
{
    // As the program itself starts: its heap is part of what the benchmarks measure.
    runner::limitHeapArenas();
    // The environment has to be complete before QApplication is built, as Qt reads the scale
    // factor then. The bus address names a socket that does not exist, so the child cannot join
    // the desktop's session bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tolvek-bench-has-no-session-bus");
    qunsetenv("DBUS_STARTER_ADDRESS");
    qputenv("QT_SCALE_FACTOR", "1");
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"Tolvek"_s);
    EngineModule::setProcessPath(test::engineModulePath());
    return role();
}

int setUpAccount(const QString &address, int listMs)
{
    using test::GanzerWegProgramm;
    const std::shared_ptr<test::FakeSecretStore> keys = test::schluesselAusDerWurzel();
    GanzerWegProgramm p;
    if (!p.starten() || !p.warte([] { return GanzerWegProgramm::fokus() == u"splash"_s; }))
        return 2;
    p.taste(Qt::Key_Return);
    if (!p.warte([] { return GanzerWegProgramm::oben() == u"SetupScreen"_s; }))
        return 3;
    for (const auto &[field, text] :
         {std::pair{u"setup-server"_s, address}, std::pair{u"setup-user"_s, test::kGanzerWegNutzer},
          std::pair{u"setup-passwort"_s, test::kGanzerWegPasswort}}) {
        if (!p.hin(field, Qt::Key_Down))
            return 4;
        p.taste(Qt::Key_Return);
        p.tippen(text);
        p.taste(Qt::Key_Return);
    }
    // Return in the password field sent the form.
    const bool onLive = p.warte(
        [] {
            // Looked up afresh on each poll: until the shell is on top and shows page 1, the casts
            // give null and the wait goes on.
            auto *shell = qobject_cast<HomeShell *>(Navigator::instance().top());
            auto *live = shell && shell->current() == 1 ? qobject_cast<LiveScreen *>(shell->bildschirm(1)) : nullptr;
            return live && live->state()->stand() == LiveScreenState::Stand::geladen;
        },
        listMs);
    if (!onLive)
        return 6;
    // A first start without a film-metadata key meets the hint once: "Later", left of the focused "Set up now".
    if (!p.warte([] { return GanzerWegProgramm::fokus() == u"tmdb-hint-einrichten"_s; }) ||
        !p.hin(u"tmdb-hint-spaeter"_s, Qt::Key_Left))
        return 8;
    p.taste(Qt::Key_Return);
    // The focus leaving the button shows that the key press took effect.
    if (!p.warte([] { return GanzerWegProgramm::fokus() != u"tmdb-hint-spaeter"_s; }))
        return 8;
    // Reached only once every step above has passed; a failed setup returns before this.
    test::schluesselInDieWurzel(*keys);
    // 7 stands for a failed end, although the hint's 8 is checked earlier.
    return p.beenden() ? 0 : 7;
}

} // namespace tolvek::bench
