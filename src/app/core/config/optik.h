#pragma once

#include <QString>

namespace tolvek {

/// The look of the start page: the classic one or the tiles.
enum class Optik { klassisch, kacheln };

/// "kacheln" gives the tiles; every other text the classic start page.
Optik optikAus(const QString &stored);
/// The stored form: "kacheln" or "klassisch".
QString optikName(Optik optik);

} // namespace tolvek
