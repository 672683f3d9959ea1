#pragma once

#include <QString>

namespace tolvek {

class L;

/// The picture size of playback: automatic, full, 75 % or 50 %.
class VideoScaleScreen
{
public:
    /// The short text of a stored scale: 0 is automatic, 1 full size, 0.75 "75 %", any other value "50 %".
    static QString label(const L &texte, double scale);
};

} // namespace tolvek
