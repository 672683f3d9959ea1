#pragma once

#include <QString>
#include <optional>

namespace tolvek {

/// The picture format of the playing video, derived from what the engine reports.
struct BildFormat
{
    QString mime;               ///< e.g. "video/hevc"
    bool zehnBit = false;       ///< 10-bit or deeper picture
    std::optional<QString> hdr; ///< "PQ" or "HLG"; none for standard dynamic range

    /// Built from the engine's video codec, gamma and pixel format; none when the codec is not known here.
    static std::optional<BildFormat> ausMpv(const std::optional<QString> &codec, const std::optional<QString> &gamma,
                                            const std::optional<QString> &pixelFormat);

    /// e.g. "video/hevc 10bit PQ"
    QString toString() const;

    bool operator==(const BildFormat &) const = default;
};

std::optional<QString> mimeAusMpvCodec(const QString &codec);
bool zehnBitAusMpv(const std::optional<QString> &pixelFormat, const std::optional<QString> &gamma);
std::optional<QString> hdrAusMpvGamma(const std::optional<QString> &gamma);

} // namespace tolvek
