#pragma once

#include <QCoro/QCoroTask>
#include <QVariantMap>

namespace tolvek {

/// The device's hardware facts for the benchmark and its report: "modell", "os", "cpu", "kerne", "ramTotalMb" and
/// "ramFreiMb"; a fact that cannot be read is left out.
class SystemAuskunft
{
public:
    SystemAuskunft() = delete;

    /// The facts of this device, read on the first call and kept for the life of the process.
    static QCoro::Task<QVariantMap> lesen();

    /// The facts from the system files below `wurzel` ("/" for the device itself) and the given platform values.
    static QVariantMap ausOrdner(const QString &wurzel, const QString &os, const QString &architektur, int kerne);
};

} // namespace tolvek
