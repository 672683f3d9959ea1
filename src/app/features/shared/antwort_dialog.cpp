#include "features/shared/antwort_dialog.h"

#include <QCoro/QCoroFuture>
#include <QKeyEvent>
#include <QPointer>

namespace tolvek {

AntwortDialog::AntwortDialog(QWidget *parent, Qt::WindowFlags flags) : QDialog(parent, flags)
{
    m_promise.start();
}

AntwortDialog::~AntwortDialog()
{
    antworte(std::nullopt);
}

QCoro::Task<std::optional<QString>> AntwortDialog::oeffneUndWarte(AntwortDialog *dialog)
{
    QFuture<std::optional<QString>> antwort = dialog->m_promise.future();
    const QPointer<QDialog> offen = dialog;
    dialog->open();
    std::optional<QString> ergebnis = co_await antwort;
    if (offen)
        offen->deleteLater();
    co_return ergebnis;
}

void AntwortDialog::done(int ergebnis)
{
    antworte(std::nullopt);
    QDialog::done(ergebnis);
}

void AntwortDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Back) {
        event->accept();
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

void AntwortDialog::antworte(std::optional<QString> text)
{
    if (m_beantwortet)
        return;
    m_beantwortet = true;
    m_promise.addResult(std::move(text));
    m_promise.finish();
}

} // namespace tolvek
