/*
 * Paints the subtitle text as a block of centred lines that ends at the bottom margin. `setText`
 * stores the text and asks for a repaint; `paintEvent` wraps it to the width left by `abstaende`
 * and needs the total line count before it can place the first line. The layout is made anew at
 * each paint, so a changed size or border needs no cached state to be refreshed.
 */
#include "player/untertitel_rahmen.h"

#include "core/config/bild_rand_info.h"

#include <QPainter>
#include <QTextLayout>
#include <cmath>

namespace tolvek {

UntertitelRahmen::UntertitelRahmen(bool imBildRand, QWidget *parent) : QWidget(parent), m_imBildRand(imBildRand)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void UntertitelRahmen::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    update();
}

QMargins UntertitelRahmen::abstaende() const
{
    return m_imBildRand ? kRand + randEinsaetze() : kRand;
}

// The border's insets count only when this overlay spans the whole screen of the border, i.e. the picture
// was laid out into the border.
QMargins UntertitelRahmen::randEinsaetze() const
{
    const Observable<BildRandInfo> *info = BildRandInfo::maybeOf(this);
    if (!info)
        return {};
    return info->value().ueberstand(SizeConstraints::tight(QSizeF(size()))).toMargins();
}

void UntertitelRahmen::paintEvent(QPaintEvent *)
{
    const QString text = m_text.trimmed();
    if (text.isEmpty())
        return;
    const QRect flaeche = rect().marginsRemoved(abstaende());
    if (flaeche.width() <= 0)
        return;
    QFont schrift = font();
    schrift.setPixelSize(kSchriftPx);
    schrift.setWeight(QFont::Normal);
    // 32 pixels times 1.4 gives 44.8 pixels per line, whatever height the font itself reports.
    const qreal zeilenHoehe = kSchriftPx * kZeilenHoehe;

    // Lay out every paragraph wrapped to the width, then draw the block from the bottom margin upwards.
    struct Zeile
    {
        QTextLayout *layout;
        QTextLine zeile;
    };
    // A `QTextLine` refers to its `QTextLayout`, so the layouts must live until the drawing is
    // done. Holding them by pointer keeps their addresses fixed while the vector grows.
    std::vector<std::unique_ptr<QTextLayout>> layouts;
    std::vector<Zeile> zeilen;
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    for (const QString &absatz : text.split(QLatin1Char('\n'))) {
        auto layout = std::make_unique<QTextLayout>(absatz, schrift);
        layout->setTextOption(option);
        layout->beginLayout();
        for (QTextLine z = layout->createLine(); z.isValid(); z = layout->createLine()) {
            z.setLineWidth(flaeche.width());
            zeilen.push_back({layout.get(), z});
        }
        layout->endLayout();
        layouts.push_back(std::move(layout));
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // `QRect::bottom` is the last row inside, hence the 1. In a view 480 high with a bottom margin
    // of 24 the edge is 456, and two lines start at 456 - 89.6 = 366.4.
    qreal y = flaeche.bottom() + 1 - zeilenHoehe * qreal(zeilen.size());
    for (const Zeile &z : zeilen) {
        const qreal breite = z.zeile.naturalTextWidth();
        const qreal x = flaeche.left() + (flaeche.width() - breite) / 2;
        // The background is as wide as this line's text, not as the whole block.
        painter.fillRect(QRectF(x, y, breite, zeilenHoehe), QColor::fromRgba(kHintergrund));
        const qreal versatz = (zeilenHoehe - z.zeile.height()) / 2;
        painter.setPen(Qt::white);
        // `draw` adds the line's own offset within its layout, including the centring, to the
        // given point. Subtracting that offset puts the text exactly on its background.
        z.zeile.draw(&painter, QPointF(x - z.zeile.naturalTextRect().left(), y + versatz - z.zeile.y()));
        y += zeilenHoehe;
    }
}

} // namespace tolvek
