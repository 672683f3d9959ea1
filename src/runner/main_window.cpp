#include "main_window.h"

namespace tolvek::runner {

MainWindow::MainWindow(bool tvMode, QWidget *parent) : QMainWindow(parent), m_slot(new QWidget(this))
{
    setWindowTitle(QStringLiteral("Tolvek"));
    setMinimumSize(tvMode ? kTvMinimumSize : kMinimumSize);
    resize(kInitialSize);
    setCentralWidget(m_slot);
    if (tvMode)
        setWindowState(Qt::WindowFullScreen);
}

} // namespace tolvek::runner
