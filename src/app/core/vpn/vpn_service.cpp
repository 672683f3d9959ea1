#include "core/vpn/vpn_service.h"

#include "core/diagnostics/crash_log.h"

#include <QSysInfo>

namespace tolvek {

QCoro::Task<> VpnService::init()
{
    CrashLog::note(QStringLiteral("VPN Engine nicht gestartet: ") + QSysInfo::kernelType() +
                   QStringLiteral(" (nur Android)"));
    co_return;
}

} // namespace tolvek
