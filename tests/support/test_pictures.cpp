/*
 * Provides the folder for test pictures and saves images there as PNG files.
 */
#include "support/test_pictures.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>

namespace tolvek::test {

QString artifactsDir()
{
    const QString dir = qEnvironmentVariable("TOLVEK_TEST_ARTIFACTS",
                                             QCoreApplication::applicationDirPath() + QStringLiteral("/artifacts"));
    QDir().mkpath(dir);
    return dir;
}

bool savePicture(const QImage &image, const QString &name)
{
    // The null check comes first, so a null image does not even create the folder.
    return !image.isNull() && image.save(artifactsDir() + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace tolvek::test
