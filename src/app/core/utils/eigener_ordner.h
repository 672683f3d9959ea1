#pragma once

#include <QString>

namespace tolvek {

/// The folder of the shared library (or program) that holds this code: App's folder in the program. Modules
/// loaded on first use lie there.
QString eigenerOrdner();

} // namespace tolvek
