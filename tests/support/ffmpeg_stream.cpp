#include "support/ffmpeg_stream.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace tolvek::test {

std::optional<QByteArray> makeTestTransportStream(int seconds, TestBild bild)
{
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    QTemporaryDir dir;
    if (ffmpeg.isEmpty() || !dir.isValid())
        return std::nullopt;
    const QString out = dir.filePath(QStringLiteral("stream.ts"));
    const QString dauer = QString::number(seconds);
    const QString quelle = bild == TestBild::Muster
                               ? QStringLiteral("testsrc=size=320x240:rate=25:duration=") + dauer
                               : QStringLiteral("color=c=red:size=320x240:rate=25:duration=") + dauer +
                                     QStringLiteral(",drawbox=x=0:y=120:w=320:h=120:color=blue:t=fill");
    QProcess process;
    process.start(ffmpeg, {"-hide_banner",
                           "-loglevel",
                           "error",
                           "-nostdin",
                           "-y",
                           "-f",
                           "lavfi",
                           "-i",
                           quelle,
                           "-f",
                           "lavfi",
                           "-i",
                           "sine=frequency=440:sample_rate=48000:duration=" + dauer,
                           "-c:v",
                           "libx264",
                           "-preset",
                           "ultrafast",
                           "-pix_fmt",
                           "yuv420p",
                           "-c:a",
                           "aac",
                           "-f",
                           "mpegts",
                           out});
    if (!process.waitForFinished(60'000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    QFile file(out);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

} // namespace tolvek::test
