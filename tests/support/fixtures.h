#pragma once

#include <QByteArray>
#include <QString>

namespace tolvek::test {

/// The bytes of a file below tests/fixtures (see its SOURCES.md). A missing or empty file fails the test with
/// its path and gives empty bytes, so callers check the size before indexing what they parse from it.
QByteArray fixture(const QString &relativePath);

} // namespace tolvek::test
