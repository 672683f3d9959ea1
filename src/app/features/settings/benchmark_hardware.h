#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

#include <utility>

namespace tolvek {

/// The rows of the benchmark's hardware card, label and value, for the facts that are present: "Modell", "OS",
/// "CPU" (processor and cores), "GPU", "RAM" and "ROM", in this order. The labels are fixed texts.
QList<std::pair<QString, QString>> benchmarkHardwareZeilen(const QVariantMap &fakten);

} // namespace tolvek
