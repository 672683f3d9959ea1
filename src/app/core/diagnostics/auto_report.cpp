#include "core/diagnostics/auto_report.h"

#include "core/diagnostics/crash_log.h"

namespace tolvek {

void AutoReport::sitzungEnde()
{
    CrashLog::note(QStringLiteral("SITZUNG ENDE sauber"));
}

} // namespace tolvek
