#pragma once

#include <QImage>
#include <QString>

class QWidget;

namespace tolvek::test {

/// Saves a picture for a look by eye into the test output folder: TOLVEK_TEST_ARTIFACTS, else "artifacts" beside
/// the test program. False when it cannot be written.
bool saveArtifact(const QImage &bild, const QString &name);

/// The widget drawn at `scale` device pixels per logical pixel, as a television box shows a screen of 960 x 540
/// logical pixels on 1920 x 1080 (scale 2): every size stays the same number, drawn sharp.
QImage renderScaled(QWidget *widget, qreal scale);

} // namespace tolvek::test
