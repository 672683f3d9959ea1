#pragma once

#include <QByteArray>
#include <optional>

namespace tolvek::test {

/// What the test stream shows.
enum class TestBild {
    Muster,      ///< ffmpeg's moving test pattern
    RotUeberBlau ///< the upper half red, the lower half blue: shows whether a picture arrives upright
};

/// A short MPEG-TS stream with H.264 picture (320x240, 25 frames per second) and AAC sound (sine, 48 kHz),
/// made by ffmpeg. None when ffmpeg is missing or fails.
std::optional<QByteArray> makeTestTransportStream(int seconds, TestBild bild = TestBild::Muster);

/// A live channel's clip as providers send it: 20 s of MPEG-TS with H.264 at 1280x720, 25 frames per second and
/// a constant 3 Mbit/s with a keyframe every 50 frames, and AAC sound; made once per process. Over ffmpeg's moving
/// pattern a black band at the bottom holds a white block that moves one step to the right with each frame (64
/// steps, then from the left again), so that whoever reads the picture tells each new frame (`LiveBildMarke`).
/// None when ffmpeg is missing or fails.
std::optional<QByteArray> liveClip();
inline constexpr int kLiveClipSekunden = 20;

/// Where the live clip's moving block is: the middle of its band, as a share of the picture's height, and how many
/// steps it takes across the width.
struct LiveBildMarke
{
    static constexpr double kZeile = 708.0 / 720.0;
    static constexpr int kSchritte = 64;
};

} // namespace tolvek::test
