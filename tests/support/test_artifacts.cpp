/*
 * Saves test pictures to a folder and draws widgets at a chosen scale without a matching screen.
 */
#include "support/test_artifacts.h"

#include <QCoreApplication>
#include <QDir>
#include <QPainter>
#include <QWidget>

namespace tolvek::test {

bool saveArtifact(const QImage &bild, const QString &name)
{
    const QString ordner = qEnvironmentVariable("TOLVEK_TEST_ARTIFACTS",
                                                QCoreApplication::applicationDirPath() + QStringLiteral("/artifacts"));
    return QDir().mkpath(ordner) && bild.save(ordner + QLatin1Char('/') + name);
}

QImage renderScaled(QWidget *widget, qreal scale)
{
    QImage bild((QSizeF(widget->size()) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    // Set before drawing, so that the widget paints in logical pixels; at scale 2 it would
    // otherwise fill only a quarter of the picture.
    bild.setDevicePixelRatio(scale);
    bild.fill(Qt::black);
    widget->render(&bild);
    return bild;
}

} // namespace tolvek::test
