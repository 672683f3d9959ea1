#include "core/utils/eigener_ordner.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <dlfcn.h>

namespace tolvek {

QString eigenerOrdner()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&eigenerOrdner), &info) != 0 && info.dli_fname) {
        const QFileInfo file(QString::fromLocal8Bit(info.dli_fname));
        if (file.isAbsolute())
            return file.absolutePath();
    }
    // A program is named as it was started, perhaps relative to a folder left since.
    return QCoreApplication::applicationDirPath();
}

} // namespace tolvek
