#pragma once

class QScreen;

namespace tolvek {

/// The interface scale of TV mode. The kit's sizes are logical pixels of a television whose screen is 540 of them
/// high, so in TV mode the program runs at screen height / 540 (2 on a 1080p set, 1.5 at 720p, 4 at 2160p): every
/// size keeps its number, and text, pictures and video are drawn sharp at the screen's own resolution. Pointer
/// mode keeps the desktop's scale. The scale is Qt's own and is set before the first window exists, so a change of
/// TV mode takes effect at the next start.
namespace TvScale {

/// The height of a television's screen in logical pixels.
inline constexpr int kLogicalHeight = 540;

/// The factor for a screen `pixelHeight` device pixels high; 1 for a screen without a height.
double factorFor(int pixelHeight);

/// The factor that makes `screen` 540 logical pixels high, on top of what the platform scales by itself.
double factorFor(const QScreen *screen);

/// Sets Qt's interface scale. Only before the first window exists: a window made earlier keeps its geometry.
void apply(double factor);

} // namespace TvScale

} // namespace tolvek
