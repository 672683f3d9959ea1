#pragma once

#include <QByteArray>
#include <optional>

namespace tolvek::test {

/// A short MPEG-TS stream with H.264 picture (320x240, test pattern) and AAC sound (sine, 48 kHz), made
/// by ffmpeg. None when ffmpeg is missing or fails.
std::optional<QByteArray> makeTestTransportStream(int seconds);

} // namespace tolvek::test
