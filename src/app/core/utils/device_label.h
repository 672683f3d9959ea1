#pragma once

#include <QString>

namespace tolvek {

/// The name under which the device knows itself (its local host name); empty when it cannot be read.
QString deviceLabel();

} // namespace tolvek
