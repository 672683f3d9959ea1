#pragma once

#include <QString>

namespace tolvek::test {

/// The engine module of this build.
QString engineModulePath();

} // namespace tolvek::test
