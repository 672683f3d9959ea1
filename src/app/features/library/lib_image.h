#pragma once

#include "core/bilder/plakat.h"

#include <QCoro/QCoroTask>
#include <QMap>
#include <QString>

namespace tolvek {

/// One photo of the image viewer: its shown name and a local file, else the address of a network share with the
/// request headers it needs.
struct LibImage
{
    QString name;
    QString file;
    QString url;
    QMap<QString, QString> headers;
};

/// The photo decoded off the interface thread at `pixelBreite` (scaled down while it is decoded, never up): a
/// local file read directly, an address through the poster source, which keeps it in the disk cache.
QCoro::Task<BildErgebnis> libImageLaden(LibImage bild, int pixelBreite);

/// A cover the cover lookup found, decoded at `pixelBreite`: an HTTP or HTTPS address through the poster source,
/// any other text as a local image file.
QCoro::Task<BildErgebnis> coverLaden(QString cover, int pixelBreite);

} // namespace tolvek
