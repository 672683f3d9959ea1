#pragma once

#include <QCache>
#include <QImage>
#include <QPointF>
#include <QString>

#include <functional>

class QPainter;
class QRectF;

namespace tolvek {

/// Pictures that a list paints the same on tile after tile (the placeholder poster, the new mark), kept by what they
/// depend on, so that a screenful is drawn from copies instead of paths, gradients and glyphs each time. A picture is
/// taken from the store only where it lies on whole device pixels at a scale the raster engine copies 1:1; anywhere
/// else it is painted as before. Bounded by the bytes of its pictures.
class MalVorrat
{
public:
    explicit MalVorrat(qsizetype hoechstBytes);

    /// Paints what `malen` paints over `flaeche`: `malen` draws with `flaeche`'s top left at the point it is given,
    /// on a painter with the caller's font and render hints. `schluessel` names everything else the picture depends
    /// on (colours, texts, symbols); size, scale and hints are added here.
    void zeichnen(QPainter &painter, const QRectF &flaeche, const QString &schluessel,
                  const std::function<void(QPainter &, QPointF)> &malen);

    qsizetype anzahl() const { return m_bilder.count(); }

private:
    QCache<QString, QImage> m_bilder;
};

} // namespace tolvek
