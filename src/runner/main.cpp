#include <QApplication>
#include <QDir>
#include <QLibrary>
#include <QMainWindow>
#include <QMessageBox>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(1280, 800);
    window.setMinimumSize(960, 600);
    auto *slot = new QWidget(&window);
    window.setCentralWidget(slot);

    QLibrary library(QCoreApplication::applicationDirPath() + QStringLiteral("/libApp"));
    using Start = int (*)(QWidget *);
    auto start = reinterpret_cast<Start>(library.resolve("tolvek_app_start_v1"));
    if (!start) {
        QMessageBox::critical(nullptr, QStringLiteral("Tolvek"), library.errorString());
        return 1;
    }
    start(slot);
    window.show();
    return app.exec();
}
