/*
 * Reads the process's own memory figures from procfs and the C allocator, and resets the kernel's
 * peak mark; no state is kept between calls.
 */
#include "process_memory.h"

#include <QFile>

#include <malloc.h>

namespace tolvek::bench {

qint64 statusKb(const char *field)
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // "VmRSS:" turns the line "VmRSS:  1234 kB" into "1234 kB", then 1234.
    for (const QByteArray &line : file.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

qint64 heapBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

bool resetPeak()
{
    QFile reset(QStringLiteral("/proc/self/clear_refs"));
    return reset.open(QIODevice::WriteOnly) && reset.write("5") == 1;
}

} // namespace tolvek::bench
