/*
 * Shows Qt's file and folder dialogs over the main window and answers with the chosen paths. Each
 * dialog runs inside the handler, so the answer goes out only once the user has closed it.
 */
#include "plugins/plugins.h"

#include <QFileDialog>

namespace tolvek::runner {

void registerFilePicker(Registrar &registrar)
{
    QWidget *window = registrar.window();
    registrar.addMethodChannel(
        QString::fromLatin1(kFilePickerChannel),
        [window](const QString &method, const QVariant &arguments, std::shared_ptr<MethodResult> result) {
            // Arguments that are not a map become an empty one, which leaves title and start
            // folder empty and allowMultiple false.
            const QVariantMap args = arguments.toMap();
            const QString title = args.value(QStringLiteral("dialogTitle")).toString();
            const QString start = args.value(QStringLiteral("initialDirectory")).toString();
            if (method == QLatin1String("pickFiles")) {
                // A single choice is answered as a list of one, so callers read both modes alike.
                QStringList files;
                if (args.value(QStringLiteral("allowMultiple")).toBool())
                    files = QFileDialog::getOpenFileNames(window, title, start);
                else if (const QString file = QFileDialog::getOpenFileName(window, title, start); !file.isEmpty())
                    files << file;
                // Cancelling gives null, not an empty list.
                return result->success(files.isEmpty() ? QVariant() : QVariant(files));
            }
            if (method == QLatin1String("getDirectoryPath")) {
                const QString folder = QFileDialog::getExistingDirectory(window, title, start);
                return result->success(folder.isEmpty() ? QVariant() : QVariant(folder));
            }
            result->notImplemented();
        });
}

} // namespace tolvek::runner
