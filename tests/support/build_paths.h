#pragma once

#include <QString>

namespace tolvek::test {

// Paths of this build's tree. They live in one source file so that the compile commands of all other files name
// no folder of a particular checkout, and a clone elsewhere reuses the compiler cache.

/// The source tree the build was configured from.
QString sourceDir();
/// The stand-in application library built for another contract version.
QString fakeAppPath();
/// The App library of this build.
QString realAppPath();
/// The program of this build, as the user starts it.
QString programPath();

} // namespace tolvek::test
