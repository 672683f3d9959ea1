/*
 * Blurs with three box widths, each run along all rows from image a into b and then along all
 * columns from b back into a, so the result ends in a. Splitting the two directions and keeping
 * running sums makes the cost per pixel independent of the radius.
 */
#include "features/shared/weichzeichner.h"

#include <array>
#include <cmath>
#include <vector>

namespace tolvek {

namespace {

constexpr int kDurchgaenge = 3;

// The widths of three boxes whose sequence matches a Gaussian of the given sigma.
std::array<int, kDurchgaenge> boxBreiten(qreal sigma)
{
    const qreal ideal = std::sqrt(12 * sigma * sigma / kDurchgaenge + 1);
    // Widths must be odd so that a box has a middle pixel; an even floor goes down by one.
    int unten = int(std::floor(ideal));
    if (unten % 2 == 0)
        --unten;
    // For sigma 2, ideal is about 4.12 and unten 3; m is 1.5, rounded to 2, which gives the widths
    // 3, 3 and 5.
    const qreal m =
        (12 * sigma * sigma - kDurchgaenge * unten * unten - 4.0 * kDurchgaenge * unten - 3.0 * kDurchgaenge) /
        (-4.0 * unten - 4);
    const int schmal = int(std::lround(m));
    std::array<int, kDurchgaenge> breiten{};
    for (int i = 0; i < kDurchgaenge; ++i)
        breiten[i] = i < schmal ? unten : unten + 2;
    return breiten;
}

// One box pass along a line of `n` pixels `schritt` apart, from `quelle` into `ziel`.
void boxLinie(const QRgb *quelle, QRgb *ziel, int n, qsizetype schritt, int radius)
{
    const int breite = 2 * radius + 1;
    const auto bei = [&](int i) { return quelle[qBound(0, i, n - 1) * schritt]; };
    std::array<int, 4> summe{};
    for (int i = -radius; i <= radius; ++i) {
        const QRgb p = bei(i);
        summe[0] += qAlpha(p), summe[1] += qRed(p), summe[2] += qGreen(p), summe[3] += qBlue(p);
    }
    for (int i = 0; i < n; ++i) {
        ziel[i * schritt] = qRgba(summe[1] / breite, summe[2] / breite, summe[3] / breite, summe[0] / breite);
        const QRgb rein = bei(i + radius + 1);
        // This pixel was passed up to radius steps ago, so quelle and ziel must be different
        // buffers.
        const QRgb raus = bei(i - radius);
        summe[0] += qAlpha(rein) - qAlpha(raus);
        summe[1] += qRed(rein) - qRed(raus);
        summe[2] += qGreen(rein) - qGreen(raus);
        summe[3] += qBlue(rein) - qBlue(raus);
    }
}

} // namespace

QImage weichzeichnen(const QImage &bild, qreal sigma)
{
    // Premultiplied colours keep transparent pixels from tinting their neighbours when averaged.
    QImage a = bild.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (sigma < 0.5 || a.isNull())
        return a;
    QImage b(a.size(), a.format());
    const int w = a.width();
    const int h = a.height();
    // Counted in pixels, not bytes: the step from one pixel to the one below it, valid for both
    // images.
    const qsizetype zeile = a.bytesPerLine() / qsizetype(sizeof(QRgb));
    for (const int breite : boxBreiten(sigma)) {
        const int radius = (breite - 1) / 2;
        const auto *q = reinterpret_cast<const QRgb *>(a.constBits());
        auto *z = reinterpret_cast<QRgb *>(b.bits());
        for (int y = 0; y < h; ++y)
            boxLinie(q + y * zeile, z + y * zeile, w, 1, radius);
        q = reinterpret_cast<const QRgb *>(b.constBits());
        z = reinterpret_cast<QRgb *>(a.bits());
        for (int x = 0; x < w; ++x)
            boxLinie(q + x, z + x, h, zeile, radius);
    }
    return a;
}

} // namespace tolvek
