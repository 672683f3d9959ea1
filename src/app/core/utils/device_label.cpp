/*
 * Returns the host name Qt reports, asked anew each call.
 */
#include "core/utils/device_label.h"

#include <QSysInfo>

namespace tolvek {

QString deviceLabel()
{
    return QSysInfo::machineHostName();
}

} // namespace tolvek
