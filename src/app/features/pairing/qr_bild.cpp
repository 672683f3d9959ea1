/*
 * Encodes a text with libqrencode and enlarges the module matrix to an exact pixel size with
 * integer edges instead of smoothing.
 */
#include "features/pairing/qr_bild.h"

#include <qrencode.h>

#include <memory>

namespace tolvek {

QImage qrBild(const QString &text, int pixels)
{
    const QByteArray utf8 = text.toUtf8();
    // Version 0 lets the library choose the symbol size; the unique_ptr frees the result on each
    // return path.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString(utf8.constData(), 0, QR_ECLEVEL_L, QR_MODE_8, 1), &QRcode_free);
    if (!code || code->width <= 0 || pixels < code->width)
        return {};
    const int modules = code->width;
    QImage image(pixels, pixels, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    // The edge of module i lies at round(i * pixels / modules), so neighbouring modules never overlap or gap.
    const auto kante = [&](int i) { return int((qint64(i) * pixels + modules / 2) / modules); };
    // With 21 modules on 100 pixels the first edges are 0, 5, 10 and 14, so modules differ by a
    // pixel in width.
    for (int y = 0; y < modules; ++y) {
        for (int x = 0; x < modules; ++x) {
            if (!(code->data[y * modules + x] & 1))
                continue;
            for (int py = kante(y); py < kante(y + 1); ++py) {
                uchar *line = image.scanLine(py);
                for (int px = kante(x); px < kante(x + 1); ++px)
                    line[px] = 0;
            }
        }
    }
    return image;
}

} // namespace tolvek
