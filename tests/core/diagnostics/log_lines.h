#pragma once

#include "core/diagnostics/crash_log.h"

#include <QFile>
#include <QStringList>

namespace tolvek::test {

/// The diagnostic log's lines written since this object was made, without their time and memory prefix. The log
/// stays one file for the whole test program, so each test reads only its own part.
class LogLines
{
public:
    LogLines() : m_basis(alle().size()) {}

    QStringList neue() const { return alle().mid(m_basis); }
    /// The new lines that contain `text`.
    QStringList mit(const QString &text) const { return neue().filter(text); }

private:
    static QStringList alle()
    {
        CrashLog::spuelen();
        QFile f(CrashLog::path());
        QStringList out;
        if (!f.open(QIODevice::ReadOnly))
            return out;
        for (const QString &z : QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts))
            out << z.section(QStringLiteral(" \u00B7 "), 1, -1);
        return out;
    }

    qsizetype m_basis;
};

} // namespace tolvek::test
