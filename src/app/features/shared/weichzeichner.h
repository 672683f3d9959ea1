#pragma once

#include <QImage>

namespace tolvek {

/// A Gaussian blur of standard deviation `sigma` (three box passes), edges held at their last pixel. The result is
/// premultiplied ARGB of the same size; a sigma below 0.5 returns the picture unchanged.
QImage weichzeichnen(const QImage &bild, qreal sigma);

} // namespace tolvek
