#include "features/shared/fenster_dialog.h"

#include <QEvent>
#include <QPainter>

namespace tolvek {

namespace {

/// Keeps its dialog on the window beneath: a child of the dialog that watches the dialog's parent.
class FensterFolger final : public QObject
{
public:
    explicit FensterFolger(QDialog *dialog) : QObject(dialog), m_dialog(dialog)
    {
        dialog->parentWidget()->installEventFilter(this);
        folge();
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Move)
            folge();
        return false;
    }

private:
    void folge()
    {
        const QWidget *fenster = m_dialog->parentWidget();
        m_dialog->setGeometry(QRect(fenster->mapToGlobal(QPoint(0, 0)), fenster->size()));
    }

    QDialog *m_dialog;
};

} // namespace

void legeUeberFenster(QDialog *dialog)
{
    dialog->setAttribute(Qt::WA_TranslucentBackground);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    new FensterFolger(dialog);
}

void dimmeFenster(QWidget *dialog)
{
    QPainter painter(dialog);
    painter.fillRect(dialog->rect(), QColor(0, 0, 0, 138));
}

FensterDialog::FensterDialog(QWidget *anfrager, const QString &name)
    : QDialog(anfrager->window(), Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(name);
    legeUeberFenster(this);
}

void FensterDialog::paintEvent(QPaintEvent *)
{
    dimmeFenster(this);
}

} // namespace tolvek
