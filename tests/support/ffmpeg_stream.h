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

} // namespace tolvek::test
