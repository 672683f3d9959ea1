#pragma once

#include <QFuture>
#include <QString>

namespace tolvek {

/// The microphone as the voice recording uses it: AAC-LC at 48 kbit/s, 44.1 kHz, one channel, in an MP4 file. The
/// program's recorder lives in a module of its own, built where Qt Multimedia is installed; tests give a fake.
class AudioRekorder
{
public:
    virtual ~AudioRekorder() = default;

    /// The device has a default audio input to record from.
    virtual bool erlaubt() = 0;
    /// Starts recording into the existing file `pfad`; empty when it runs, else what went wrong.
    virtual QString starten(const QString &pfad) = 0;
    /// Ends the recording; gives the path of the finished file once it is written, empty when the recorder names
    /// none.
    virtual QFuture<QString> stoppen() = 0;
};

/// The module's one entry: a new recorder, owned by the caller.
using AudioRekorderEintrag = AudioRekorder *(*)();

inline constexpr char kAudioRekorderEintrag[] = "tolvek_audio_recorder_v1";
inline constexpr char kAudioRekorderDatei[] = "libtolvek_audio_recorder.so";

} // namespace tolvek
