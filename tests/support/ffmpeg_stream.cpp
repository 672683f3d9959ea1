/*
 * Makes MPEG-TS test streams by running ffmpeg on its own generated sources, so no input media is
 * needed. Both public functions only put together the arguments; ffmpegStrom adds the common
 * options and the output path, waits for the process and reads the file back. A failure at any of
 * these steps gives no value instead of a partial stream.
 */
#include "support/ffmpeg_stream.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace tolvek::test {

namespace {

// Runs ffmpeg with `argumente` and a file in a folder of its own as its output; the file's bytes, or none.
std::optional<QByteArray> ffmpegStrom(QStringList argumente)
{
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    QTemporaryDir dir;
    // The folder is removed with everything in it when dir goes out of scope, so the file has to
    // be read completely before returning.
    if (ffmpeg.isEmpty() || !dir.isValid())
        return std::nullopt;
    const QString out = dir.filePath(QStringLiteral("stream.ts"));
    // With -nostdin and -y ffmpeg neither reads the console nor asks before overwriting, so it
    // cannot stall on a question.
    argumente = QStringList{"-hide_banner", "-loglevel", "error", "-nostdin", "-y"} + argumente + QStringList{out};
    QProcess process;
    process.start(ffmpeg, argumente);
    // Blocks for up to a minute. A false result covers a process that did not start as well as one
    // that ran too long; the exit code means something only after a normal exit, hence the order.
    if (!process.waitForFinished(60'000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    QFile file(out);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

} // namespace

std::optional<QByteArray> makeTestTransportStream(int seconds, TestBild bild)
{
    const QString dauer = QString::number(seconds);
    // The frame has 240 rows, so a box from y=120 with a height of 120 covers exactly the lower
    // half. Picture and sound get the same duration and end together.
    const QString quelle = bild == TestBild::Muster
                               ? QStringLiteral("testsrc=size=320x240:rate=25:duration=") + dauer
                               : QStringLiteral("color=c=red:size=320x240:rate=25:duration=") + dauer +
                                     QStringLiteral(",drawbox=x=0:y=120:w=320:h=120:color=blue:t=fill");
    return ffmpegStrom({"-f", "lavfi", "-i", quelle, "-f", "lavfi", "-i",
                        "sine=frequency=440:sample_rate=48000:duration=" + dauer, "-c:v", "libx264", "-preset",
                        "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-f", "mpegts"});
}

// At 25 frames per second a -g of 50 puts a keyframe every 2 s, and -sc_threshold 0 keeps scene
// cuts from adding others in between.
std::optional<QByteArray> liveClip()
{
    // The static runs the encoder on the first call only. A failure is kept as well, so later
    // calls return none without another try.
    static const std::optional<QByteArray> clip = [] {
        // The block is 20 pixels wide and moves by 20 per frame: frame 0 is at x=0, frame 63 at
        // 1260 and frame 64 at 0 again, because 64 steps of 20 fill the 1280 columns. Changing
        // kSchritte or the width means changing the step too. The block source has no duration, so
        // shortest=1 is what ends the picture with the background.
        const QString dauer = QString::number(kLiveClipSekunden);
        // The block moves by a 64th of the width per frame on the band at the bottom (rows 696 to 719).
        const QString bild = QStringLiteral("testsrc2=size=1280x720:rate=25:duration=%1,"
                                            "drawbox=x=0:y=696:w=1280:h=24:color=black:t=fill[grund];"
                                            "color=white:size=20x24:rate=25[block];"
                                            "[grund][block]overlay=x='mod(n\\,%2)*20':y=696:shortest=1[v];"
                                            "sine=frequency=440:sample_rate=48000:duration=%1[a]")
                                 .arg(dauer)
                                 .arg(LiveBildMarke::kSchritte);
        // A fast preset keeps the making short; the bit rate is held constant as a broadcast's.
        return ffmpegStrom({"-filter_complex",
                            bild,
                            "-map",
                            "[v]",
                            "-map",
                            "[a]",
                            "-c:v",
                            "libx264",
                            "-preset",
                            "ultrafast",
                            "-b:v",
                            "3M",
                            "-minrate",
                            "3M",
                            "-maxrate",
                            "3M",
                            "-bufsize",
                            "1500k",
                            "-x264-params",
                            "nal-hrd=cbr",
                            "-g",
                            "50",
                            "-keyint_min",
                            "50",
                            "-sc_threshold",
                            "0",
                            "-pix_fmt",
                            "yuv420p",
                            "-c:a",
                            "aac",
                            "-f",
                            "mpegts"});
    }();
    return clip;
}

} // namespace tolvek::test
