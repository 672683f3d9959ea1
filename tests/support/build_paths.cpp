/*
 * Returns paths fixed at compile time by string-literal macros, so a changed path takes effect
 * only after recompiling.
 */
#include "support/build_paths.h"

namespace tolvek::test {

QString sourceDir()
{
    return QStringLiteral(TOLVEK_SOURCE_DIR);
}

QString fakeAppPath()
{
    return QStringLiteral(TOLVEK_FAKE_APP);
}

QString realAppPath()
{
    return QStringLiteral(TOLVEK_REAL_APP);
}

QString programPath()
{
    return QStringLiteral(TOLVEK_PROGRAM_PATH);
}

} // namespace tolvek::test
