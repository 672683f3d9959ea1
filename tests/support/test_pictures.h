#pragma once

#include <QString>

class QImage;

namespace tolvek::test {

/// The folder that tests write their pictures to, for a look by eye: TOLVEK_TEST_ARTIFACTS when set, else
/// "artifacts" beside the test program; made when missing.
QString artifactsDir();

/// Writes `image` as "<name>.png" into `artifactsDir()`; false when it could not be written.
bool savePicture(const QImage &image, const QString &name);

} // namespace tolvek::test
