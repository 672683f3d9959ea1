#include "features/shared/fenster_dialog.h"

#include <QEvent>
#include <QPainter>

namespace tolvek {

FensterDialog::FensterDialog(QWidget *anfrager, const QString &name)
    : QDialog(anfrager->window(), Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(name);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    parentWidget()->installEventFilter(this);
    folgeFenster();
}

bool FensterDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        folgeFenster();
    return QDialog::eventFilter(watched, event);
}

void FensterDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 138));
}

void FensterDialog::folgeFenster()
{
    const QWidget *fenster = parentWidget();
    setGeometry(QRect(fenster->mapToGlobal(QPoint(0, 0)), fenster->size()));
}

} // namespace tolvek
