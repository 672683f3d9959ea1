#pragma once

#include <QSize>

namespace tolvek {

/// The size in device pixels that the engine draws a picture in, for a view of `voll`: live TV on the safe picture
/// path at the stored picture size `videoScale` (between 0 and 1; the view scales the picture up), everything else
/// and "automatic" (0) at full size.
QSize renderGroesse(QSize voll, bool live, bool reliableDecode, double videoScale);

} // namespace tolvek
