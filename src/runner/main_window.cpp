#include "main_window.h"

namespace tolvek::runner {

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent), m_slot(new QWidget(this))
{
    setWindowTitle(QStringLiteral("Tolvek"));
    setMinimumSize(kMinimumSize);
    resize(kInitialSize);
    setCentralWidget(m_slot);
}

} // namespace tolvek::runner
