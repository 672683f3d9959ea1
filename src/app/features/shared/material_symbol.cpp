/*
 * Draws icons as vector shapes taken from the glyphs of a bundled font, so that they stay sharp at
 * any size. Everything goes through `umriss`, whose path the two paint functions scale into the
 * target box and then fill or stroke. The pixmap and the icon engine are built on those two
 * functions. Without the font or the glyph nothing is painted, and the pictures stay transparent.
 */
#include "features/shared/material_symbol.h"

#include <QFile>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>

#include <optional>

namespace tolvek {

namespace {

constexpr qreal kEinheit = 512;

const QRawFont &schrift()
{
    // Loaded at the first call and kept; a failed load is kept as well, so it is not tried again.
    static const QRawFont font = [] {
        QFile file(QStringLiteral(":/assets/schriften/material-icons.ttf"));
        return file.open(QIODevice::ReadOnly) ? QRawFont(file.readAll(), kEinheit) : QRawFont();
    }();
    return font;
}

/// The outline of the icon in a square of side `kEinheit`: the font's em square, whose baseline is its bottom.
QPainterPath umriss(MaterialSymbol symbol)
{
    const QRawFont &font = schrift();
    if (!font.isValid())
        return {};
    const QChar zeichen(static_cast<char16_t>(symbol));
    const QList<quint32> glyphen = font.glyphIndexesForString(QString(zeichen));
    // Glyph 0 is the font's mark for a missing character and would show as a box.
    if (glyphen.isEmpty() || glyphen.first() == 0)
        return {};
    // Glyph paths lie above the baseline at negative y; the shift moves -512 to 0 and the baseline
    // to 512.
    return font.pathForGlyph(glyphen.first()).translated(0, kEinheit);
}

class SymbolEngine final : public QIconEngine
{
public:
    /// With `outlineOff`, the icon is stroked in `offColor` while off and filled in `color` while on.
    SymbolEngine(MaterialSymbol symbol, QColor color, std::optional<QColor> offColor = std::nullopt)
        : m_symbol(symbol), m_color(color), m_offColor(offColor)
    {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        const bool outline = m_offColor && state == QIcon::Off;
        QColor farbe = outline ? *m_offColor : m_color;
        if (mode == QIcon::Disabled)
            farbe.setAlphaF(farbe.alphaF() * 0.38);
        const qreal seite = std::min(rect.width(), rect.height());
        // Centres the largest square: a 40 by 24 rectangle gives a side of 24, starting 8 from the
        // left.
        const QRectF box(rect.x() + (rect.width() - seite) / 2, rect.y() + (rect.height() - seite) / 2, seite, seite);
        // The line grows with the icon but stays visible on small ones: side 36 gives 2, side 12
        // is raised to 1.
        if (outline)
            paintMaterialSymbolOutline(*painter, box, m_symbol, farbe, std::max(1.0, seite / 18));
        else
            paintMaterialSymbol(*painter, box, m_symbol, farbe);
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap bild(size);
        bild.fill(Qt::transparent);
        QPainter painter(&bild);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return bild;
    }

    QIconEngine *clone() const override { return new SymbolEngine(m_symbol, m_color, m_offColor); }

private:
    MaterialSymbol m_symbol;
    QColor m_color;
    std::optional<QColor> m_offColor;
};

} // namespace

void paintMaterialSymbol(QPainter &painter, const QRectF &box, MaterialSymbol symbol, const QColor &color)
{
    const QPainterPath pfad = umriss(symbol);
    if (pfad.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(box.topLeft());
    painter.scale(box.width() / kEinheit, box.height() / kEinheit);
    painter.fillPath(pfad, color);
    painter.restore();
}

void paintMaterialSymbolOutline(QPainter &painter, const QRectF &box, MaterialSymbol symbol, const QColor &color,
                                qreal lineWidth)
{
    const QPainterPath pfad = umriss(symbol);
    if (pfad.isEmpty() || box.width() <= 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(box.topLeft());
    painter.scale(box.width() / kEinheit, box.height() / kEinheit);
    // The painter's scale applies to the pen too, so the width is converted to font units: 2 in a
    // box of 36 becomes about 28.4 and is drawn as 2 again.
    QPen stift(color, lineWidth * kEinheit / box.width());
    stift.setJoinStyle(Qt::RoundJoin);
    painter.strokePath(pfad, stift);
    painter.restore();
}

QPixmap materialPixmap(MaterialSymbol symbol, int size, const QColor &color, qreal devicePixelRatio)
{
    // Physical pixels, 24 at ratio 1.25 being 30; with the ratio set before painting starts, the
    // box below stays in logical units.
    QPixmap bild(QSize(size, size) * devicePixelRatio);
    bild.setDevicePixelRatio(devicePixelRatio);
    bild.fill(Qt::transparent);
    QPainter painter(&bild);
    paintMaterialSymbol(painter, QRectF(0, 0, size, size), symbol, color);
    return bild;
}

QIcon materialIcon(MaterialSymbol symbol, const QColor &color)
{
    return QIcon(new SymbolEngine(symbol, color));
}

QIcon materialToggleIcon(MaterialSymbol symbol, const QColor &offColor, const QColor &onColor)
{
    // The engine takes the filled colour first, the reverse of this function's order.
    return QIcon(new SymbolEngine(symbol, onColor, offColor));
}

} // namespace tolvek
