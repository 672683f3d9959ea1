// The yardstick of the start benchmark (bench/start_time.sh): a plain Qt window of the program's first size. Built
// a second time linked with libmpv, it shows what the dynamic loader alone costs when a program links the engine.

#include <QApplication>
#include <QWidget>

#ifdef TOLVEK_PLAIN_WITH_MPV
#include <mpv/client.h>
#endif

int main(int argc, char **argv)
{
#ifdef TOLVEK_PLAIN_WITH_MPV
    // Never called: the reference keeps libmpv among the libraries loaded before main.
    [[maybe_unused]] volatile auto linked = &mpv_client_api_version;
#endif
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Tolvek"));
    window.resize(1280, 800);
    window.show();
    return app.exec();
}
