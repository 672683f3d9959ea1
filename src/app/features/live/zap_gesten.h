#pragma once

#include <QtGlobal>
#include <optional>

namespace tolvek {

/// When the wheel and a swipe over the picture zap, and in which direction (+1 the next channel, -1 the one before).
class ZapGesten
{
public:
    /// A pause that starts a new wheel gesture, the age of a gesture before it zaps again, and the distance between
    /// two zaps of one gesture.
    static constexpr qint64 kRadPauseMs = 300;
    static constexpr qint64 kRadAnlaufMs = 700;
    static constexpr qint64 kRadAbstandMs = 600;
    /// Logical pixels per second.
    static constexpr double kWischMin = 100;

    /// A wheel event at `jetztMs` with Qt's vertical angle (negative scrolling down, which zaps to the next channel):
    /// the first of a gesture zaps at once, later ones only after the gesture's start-up and some distance.
    std::optional<int> rad(int winkelY, qint64 jetztMs);
    /// A finished horizontal swipe at `pixelProSekunde` (negative to the left, which zaps to the next channel).
    static std::optional<int> wisch(double pixelProSekunde);

private:
    std::optional<qint64> m_letztesRad;
    qint64 m_gestenStart = 0;
    std::optional<qint64> m_letzterRadZap;
};

} // namespace tolvek
