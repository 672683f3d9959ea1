/*
 * Returns the module path that the build compiles in as a macro.
 */
#include "support/engine_module_path.h"

namespace tolvek::test {

QString engineModulePath()
{
    return QStringLiteral(TOLVEK_ENGINE_MODULE);
}

} // namespace tolvek::test
