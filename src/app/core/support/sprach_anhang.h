#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace tolvek {

/// The private temporary folder that holds voice files while they are recorded or played.
inline const QString kSprachOrdner = QStringLiteral("sprache");

/// A voice message as it is sealed and sent: the MIME type, the whole seconds and the audio bytes. Encoded as the
/// header "tolvek-sprach/1;<MIME type>;<seconds>", one line feed and the audio unchanged.
struct SprachAnhang
{
    QString mime;
    int sekunden = 0;
    QByteArray audio;

    QByteArray kodieren() const;
    /// The attachment of encoded bytes; none when the header (1 to 120 bytes before the first line feed, three
    /// ";"-separated parts, the first "tolvek-sprach/1") or the audio is missing. Seconds that are no number are 0.
    static std::optional<SprachAnhang> lesen(const QByteArray &bytes);
    /// Minutes unpadded, ":", seconds in two digits: "0:07", "10:00".
    static QString dauerText(int sekunden);
    /// The text body of every voice message: a microphone and the duration.
    static QString ersatzText(int sekunden);
    /// The file suffix of the MIME type.
    QString endung() const;
    /// Whether the audio's first bytes are those of the format its MIME type names. Audio from outside is played
    /// only then, so a file of another kind never reaches the engine's demuxers under an audio name.
    bool inhaltPasst() const;

    static inline const QString kKennung = QStringLiteral("tolvek-sprach/1");
    static constexpr int kKopfHoechstens = 120;
};

} // namespace tolvek
