#include "app_loader.h"
#include "channel_hub.h"
#include "end_on_lost_display.h"
#include "font_config_warmup.h"
#include "guarded_application.h"
#include "heap_arenas.h"
#include "host/start_stamps.h"
#include "host_plugin_registry.h"
#include "main_window.h"
#include "quit_on_signals.h"

#include <QMessageBox>

#include <optional>

using namespace tolvek::runner;

int main(int argc, char *argv[])
{
    limitHeapArenas();
    startStamp("main");
    // Side by side with the window system's connection and the application library's load. A launcher's startup
    // id is taken out of the environment as the connection is made, while fontconfig reads the environment
    // without a lock: with such an id the thread starts once the connection is there.
    std::optional<FontConfigWarmup> fonts;
    if (!qEnvironmentVariableIsSet("DESKTOP_STARTUP_ID"))
        fonts.emplace();
    // No process-wide shared OpenGL context at start: making one loads the graphics driver before the first window
    // shows, while nothing draws with OpenGL until a video plays. A video view that moves to another window sets up
    // its renderer again on that window's context; the trailer player makes the shared context its web engine needs
    // when it loads.
    GuardedApplication app(argc, argv);
    // A shutdown, a logout or Ctrl+C ends the program as closing its window does, with App's end and saves.
    QuitOnSignals quitOnSignals;
    // A display that goes away ends the program with App's last saves; Qt would end it without them.
    EndOnLostDisplay endOnLostDisplay;
    startStamp("application");
    if (!fonts)
        fonts.emplace();
    QCoreApplication::setApplicationName(QStringLiteral("Tolvek"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TOLVEK_VERSION));

    AppLoader loader(AppLoader::defaultPath());
    const bool loaded = loader.load();
    startStamp("library");
    // Before the first window: the scale of TV mode applies only to windows made after it.
    const bool tvMode = loaded && loader.applyTvScale();
    // The channels outlive the window: what goes with the window's content (a player, the display's keep-awake)
    // still reaches the plug-ins on its way out.
    ChannelHub channels;
    MainWindow window(tvMode);
    HostPluginRegistry registry(channels, &window);
    registerGeneratedPlugins(registry);
    startStamp("window");

    const TolvekHost host{TOLVEK_HOST_API_VERSION, window.contentSlot(), &channels, &app.errorHandler,
                          &endOnLostDisplay.handler};
    // The application lays out its first text as it starts.
    fonts->wait();
    startStamp("fonts");
    const int started = loaded ? loader.start(host) : -1;
    startStamp("started");
    // The other start's window is on the screen: this one has nothing to show.
    if (started == TOLVEK_APP_ALREADY_RUNNING) {
        fprintf(stderr, "%s\n", qPrintable(loader.startText(started)));
        return 0;
    }
    const QString failure = !loaded ? loader.errorString() : started != 0 ? loader.startText(started) : QString();
    if (!failure.isEmpty()) {
        fprintf(stderr, "%s\n", qPrintable(failure));
        // In the event loop, so that a shutdown's signal closes the message as it closes the window: a quit asked
        // while only the message's own loop runs is lost.
        QMessageBox meldung(QMessageBox::Critical, QStringLiteral("Tolvek"), failure);
        QObject::connect(&meldung, &QDialog::finished, &app, [] { QCoreApplication::exit(2); });
        meldung.open();
        app.exec();
        return 2;
    }
    // App has shown the window in the theme's background and puts its first screen in once the steps before it ran.
    return app.exec();
}
