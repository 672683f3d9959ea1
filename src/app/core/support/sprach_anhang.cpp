/*
 * Packs a voice message into one block of bytes and takes it apart again. `lesen` checks only the
 * frame around the audio; whether the audio fits its MIME type is a separate question for
 * `inhaltPasst`, which compares the first bytes with the format `endung` derives.
 */
#include "core/support/sprach_anhang.h"

#include <QStringList>

namespace tolvek {

QByteArray SprachAnhang::kodieren() const
{
    // The MIME type must hold no ";" and no line feed, or `lesen` would not find its three parts
    // again.
    const QString kopf = QStringList{kKennung, mime, QString::number(sekunden)}.join(QLatin1Char(';'));
    return kopf.toUtf8() + '\n' + audio;
}

std::optional<SprachAnhang> SprachAnhang::lesen(const QByteArray &bytes)
{
    const qsizetype trenner = bytes.indexOf('\n');
    // A missing line feed gives -1 and an empty header 0, so both fail here. Only the first line
    // feed separates; later ones belong to the audio.
    if (trenner < 1 || trenner > kKopfHoechstens)
        return std::nullopt;
    const QStringList teile = QString::fromUtf8(bytes.left(trenner)).split(QLatin1Char(';'));
    if (teile.size() != 3 || teile.first() != kKennung)
        return std::nullopt;
    SprachAnhang anhang;
    anhang.audio = bytes.mid(trenner + 1);
    if (anhang.audio.isEmpty())
        return std::nullopt;
    anhang.mime = teile.at(1);
    anhang.sekunden = teile.at(2).toInt();
    return anhang;
}

QString SprachAnhang::dauerText(int sekunden)
{
    return QStringLiteral("%1:%2").arg(sekunden / 60).arg(sekunden % 60, 2, 10, QLatin1Char('0'));
}

QString SprachAnhang::ersatzText(int sekunden)
{
    return QStringLiteral("\U0001F3A4 ") + dauerText(sekunden);
}

QString SprachAnhang::endung() const
{
    if (mime.contains(QLatin1String("webm")))
        return QStringLiteral("webm");
    if (mime.contains(QLatin1String("ogg")))
        return QStringLiteral("ogg");
    if (mime.contains(QLatin1String("mpeg")))
        return QStringLiteral("mp3");
    if (mime.contains(QLatin1String("wav")))
        return QStringLiteral("wav");
    return QStringLiteral("m4a");
}

bool SprachAnhang::inhaltPasst() const
{
    const QString art = endung();
    if (art == QLatin1String("webm"))
        return audio.startsWith(QByteArrayLiteral("\x1A\x45\xDF\xA3"));
    if (art == QLatin1String("ogg"))
        return audio.startsWith("OggS");
    if (art == QLatin1String("mp3")) {
        // A file without an ID3 tag starts with an MPEG frame, whose first eleven bits are set:
        // 0xFF, then for example 0xFB, where 0xFB & 0xE0 is 0xE0.
        const bool rahmen = audio.size() >= 2 && quint8(audio[0]) == 0xFF && (quint8(audio[1]) & 0xE0) == 0xE0;
        return audio.startsWith("ID3") || rahmen;
    }
    if (art == QLatin1String("wav"))
        return audio.startsWith("RIFF") && audio.mid(8, 4) == "WAVE";
    // This also covers MIME types `endung` does not know. The first four bytes are the box length,
    // so the mark starts at offset 4; shorter audio simply does not match.
    return audio.mid(4, 4) == "ftyp";
}

} // namespace tolvek
