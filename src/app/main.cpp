#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

// The one entry point the runner resolves after loading this library.
extern "C" __attribute__((visibility("default"))) int tolvek_app_start_v1(QWidget *contentSlot)
{
    auto *layout = new QVBoxLayout(contentSlot);
    layout->addWidget(new QLabel(QStringLiteral("Tolvek"), contentSlot));
    return 0;
}
