/*
 * Reads a test file from the fixtures folder fixed at build time, reporting problems as non-fatal
 * failures so that the calling test runs on.
 */
#include "support/fixtures.h"

#include <QFile>
#include <gtest/gtest.h>

namespace tolvek::test {

QByteArray fixture(const QString &relativePath)
{
    const QString path = QStringLiteral(TOLVEK_FIXTURES_DIR "/") + relativePath;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "fixture missing: " << path.toStdString() << " (" << file.errorString().toStdString() << ")";
        return {};
    }
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty())
        ADD_FAILURE() << "fixture empty: " << path.toStdString();
    return bytes;
}

} // namespace tolvek::test
