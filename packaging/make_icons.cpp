// Draws the program's icon into the hicolor theme's folders at the usual sizes:
//   tolvek_make_icons <output folder>   (writes <size>x<size>/apps/tolvek.png)
// Drawn from code at each size, so that the small sizes stay sharp and no binary picture lives in the sources.
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

QImage icon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 64.0, size / 64.0);

    // A screen in the accent's blue on a dark stand, with the play mark in it.
    QLinearGradient screen(0, 6, 0, 50);
    screen.setColorAt(0, QColor(0x3d, 0x8b, 0xfd));
    screen.setColorAt(1, QColor(0x1a, 0x4f, 0xc4));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1c, 0x22, 0x2e));
    p.drawRoundedRect(QRectF(22, 50, 20, 6), 2, 2);
    p.drawRoundedRect(QRectF(2, 6, 60, 44), 8, 8);
    p.setBrush(screen);
    p.drawRoundedRect(QRectF(5, 9, 54, 38), 6, 6);

    QPainterPath play;
    play.moveTo(26, 18);
    play.lineTo(44, 28);
    play.lineTo(26, 38);
    play.closeSubpath();
    p.setBrush(Qt::white);
    p.drawPath(play);
    return image;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        const QString folder = QStringLiteral("%1x%1/apps").arg(size);
        if (!out.mkpath(folder) || !icon(size).save(out.filePath(folder + QStringLiteral("/tolvek.png")))) {
            std::fprintf(stderr, "cannot write the %dx%d icon\n", size, size);
            return 1;
        }
    }
    return 0;
}
