/*
 * Collects the crash log's notes, either from the log file past a remembered offset or as they are
 * written, through a listener held for an object's lifetime.
 */
#include "support/log_notes.h"

#include "core/diagnostics/crash_log.h"

#include <QCoro/QCoroTask>
#include <QFile>

namespace tolvek::test {

LogNotes::LogNotes()
{
    QCoro::waitFor(CrashLog::init());
    // Notes still queued must reach the file before it is measured, or they would land behind the
    // offset and count as new.
    CrashLog::spuelen();
    m_offset = QFile(CrashLog::path()).size();
}

QStringList LogNotes::lines() const
{
    CrashLog::spuelen();
    QFile file(CrashLog::path());
    if (!file.open(QIODevice::ReadOnly) || !file.seek(m_offset))
        return {};
    // A note's line: "[<time>] MARKE <memory> · <text>".
    static const QString marke = QStringLiteral(" MARKE ");
    static const QString separator = QStringLiteral(" \u00B7 ");
    QStringList lines;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const qsizetype at = line.indexOf(marke);
        // The separator is sought only after the marker; a line lacking either is skipped.
        const qsizetype text = at < 0 ? -1 : line.indexOf(separator, at);
        if (text >= 0)
            lines.append(line.mid(text + separator.size()));
    }
    return lines;
}

NotizenMithoeren::NotizenMithoeren(std::function<void(const QString &)> zeile)
{
    CrashLog::setMithoerer(std::move(zeile));
}

NotizenMithoeren::~NotizenMithoeren()
{
    CrashLog::setMithoerer({});
}

} // namespace tolvek::test
