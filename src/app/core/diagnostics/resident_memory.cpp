/*
 * Multiplies the second field of the statm text, a count of pages, by the system's page size:
 * 25600 pages of 4096 bytes give 100. A missing or unreadable field yields -1.
 */
#include "core/diagnostics/resident_memory.h"

#include <QFile>
#include <QList>

#include <unistd.h>

namespace tolvek {

qint64 residentMb(const QString &statm)
{
    QFile file(statm);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = file.read(4096).split(' ');
    bool ok = false;
    const qint64 pages = fields.size() > 1 ? fields[1].toLongLong(&ok) : 0;
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (!ok || pages < 0 || pageSize <= 0)
        return -1;
    return pages * pageSize / 1048576;
}

} // namespace tolvek
