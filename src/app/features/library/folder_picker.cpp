/*
 * Shows Qt's folder dialog without blocking and hands its outcome to a coroutine: the dialog's
 * signals fill a shared promise, and the caller resumes when its future finishes.
 */
#include "features/library/folder_picker.h"

#include "core/config/app_settings.h"

#include <QCoro/QCoroFuture>
#include <QFileDialog>
#include <QFuture>
#include <QPromise>

#include <memory>

namespace tolvek {

bool FolderPicker::available() const
{
    return !AppSettings::instance().tvMode;
}

QCoro::Task<std::optional<QString>> FolderPicker::pickFolder(QWidget *context, QString title)
{
    if (!available() || !context)
        co_return std::nullopt;
    auto *dialog = new QFileDialog(context->window(), title);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Answered once: by the dialog's end, or with none when it goes with its window before that.
    auto antwort = std::make_shared<QPromise<std::optional<QString>>>();
    antwort->start();
    const auto beantworten = [antwort](std::optional<QString> ordner) {
        // Closing the dialog emits finished and then, through the delete on close, destroyed; the
        // second answer has to be dropped here.
        if (antwort->future().isFinished())
            return;
        antwort->addResult(std::move(ordner));
        antwort->finish();
    };
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, beantworten](int ergebnis) {
        // The list can name the folder on view even after a cancel, so the result code decides
        // together with it.
        const QStringList gewaehlt = dialog->selectedFiles();
        beantworten(ergebnis == QDialog::Accepted && !gewaehlt.isEmpty() ? std::optional(gewaehlt.first())
                                                                          : std::nullopt);
    });
    // Touches only the shared promise, as the file dialog part is already gone when this signal
    // comes.
    QObject::connect(dialog, &QObject::destroyed, [beantworten] { beantworten(std::nullopt); });
    dialog->open();
    QFuture<std::optional<QString>> ergebnis = antwort->future();
    const std::optional<QString> ordner = co_await ergebnis;
    co_return ordner;
}

} // namespace tolvek
