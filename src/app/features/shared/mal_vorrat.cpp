#include "features/shared/mal_vorrat.h"

#include <QPainter>
#include <QRectF>

#include <algorithm>
#include <cmath>

namespace tolvek {

namespace {

bool ganz(qreal wert)
{
    return std::abs(wert - std::round(wert)) < 1e-6;
}

// The raster engine copies a picture pixel for pixel at these scales (1 and its optimised 2 for 2× screens); at
// others it resamples, which would blur the stored picture a little against the painted one.
bool kopiertEinsZuEins(qreal skala)
{
    return skala == 1 || skala == 2;
}

// The raster engine hands a blend of more than about a hundred rows to its thread pool in parts; for a tile-sized
// picture, starting and awaiting those threads costs the interface thread more than the copy itself. Bands of fewer
// rows are copied on the spot.
constexpr int kBandZeilen = 64;

void kopieren(QPainter &painter, QPointF ecke, const QImage &bild, qreal skala)
{
    for (int oben = 0; oben < bild.height(); oben += kBandZeilen) {
        const int zeilen = std::min(kBandZeilen, bild.height() - oben);
        const QRectF quelle(0, oben, bild.width(), zeilen);
        const QRectF ziel(ecke.x(), ecke.y() + oben / skala, bild.width() / skala, zeilen / skala);
        painter.drawImage(ziel, bild, quelle);
    }
}

} // namespace

MalVorrat::MalVorrat(qsizetype hoechstBytes) : m_bilder(hoechstBytes) {}

void MalVorrat::zeichnen(QPainter &painter, const QRectF &flaeche, const QString &schluessel,
                         const std::function<void(QPainter &, QPointF)> &malen)
{
    const QTransform &geraet = painter.deviceTransform();
    const qreal skala = geraet.m11();
    const QPointF ecke = geraet.map(flaeche.topLeft());
    const QSizeF groesse = flaeche.size() * skala;
    // Under an opacity or another composition the copy would blend once where the painting blends layer by layer.
    if (painter.opacity() != 1 || painter.compositionMode() != QPainter::CompositionMode_SourceOver ||
        geraet.type() > QTransform::TxScale || geraet.m22() != skala || !kopiertEinsZuEins(skala) || !ganz(ecke.x()) ||
        !ganz(ecke.y()) || !ganz(groesse.width()) || !ganz(groesse.height()) || groesse.isEmpty()) {
        malen(painter, flaeche.topLeft());
        return;
    }
    const QString voll = QStringLiteral("%1|%2x%3@%4|%5")
                             .arg(schluessel)
                             .arg(flaeche.width())
                             .arg(flaeche.height())
                             .arg(skala)
                             .arg(int(painter.renderHints()));
    if (const QImage *bild = m_bilder.object(voll)) {
        kopieren(painter, flaeche.topLeft(), *bild, skala);
        return;
    }
    auto bild = std::make_unique<QImage>(int(std::round(groesse.width())), int(std::round(groesse.height())),
                                         QImage::Format_ARGB32_Premultiplied);
    bild->setDevicePixelRatio(skala);
    bild->fill(Qt::transparent);
    {
        QPainter vorlage(bild.get());
        vorlage.setRenderHints(painter.renderHints());
        vorlage.setFont(painter.font());
        malen(vorlage, QPointF(0, 0));
    }
    kopieren(painter, flaeche.topLeft(), *bild, skala);
    const qsizetype bytes = bild->sizeInBytes();
    m_bilder.insert(voll, bild.release(), bytes);
}

} // namespace tolvek
