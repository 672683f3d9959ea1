/*
 * Derives a picture format from the engine's codec, gamma and pixel format names by matching text
 * in lower case. The codec decides whether there is a format at all; the gamma feeds both the bit
 * depth and the HDR kind.
 */
#include "player/bild_format.h"

#include <QStringList>
#include <utility>

namespace tolvek {

std::optional<QString> mimeAusMpvCodec(const QString &codec)
{
    const QString c = codec.toLower();
    static const std::pair<QStringList, const char *> tabelle[] = {
        {{"hevc", "h265", "h.265"}, "video/hevc"},
        {{"h264", "h.264", "avc"}, "video/avc"},
        {{"av1"}, "video/av01"},
        {{"vp9"}, "video/x-vnd.on2.vp9"},
        {{"vp8"}, "video/x-vnd.on2.vp8"},
        {{"mpeg2", "mpeg-2"}, "video/mpeg2"},
        {{"mpeg4", "mpeg-4"}, "video/mp4v-es"},
    };
    // The first row with a matching part wins, so the order counts: "H.264 / MPEG-4 AVC" contains
    // both "h.264" and "mpeg-4" and must meet the avc row first.
    for (const auto &[teile, mime] : tabelle)
        for (const QString &teil : teile)
            if (c.contains(teil))
                return QString::fromLatin1(mime);
    return std::nullopt;
}

bool zehnBitAusMpv(const std::optional<QString> &pixelFormat, const std::optional<QString> &gamma)
{
    const QString p = pixelFormat.value_or(QString()).toLower();
    const QString g = gamma.value_or(QString()).toLower();
    // Either name can decide alone: "yuv420p10" is enough without a gamma, and so is gamma "pq"
    // without a pixel format.
    return p.contains(QLatin1String("10")) || p.contains(QLatin1String("12")) || p.contains(QLatin1String("p010")) ||
           g.contains(QLatin1String("pq")) || g.contains(QLatin1String("hlg"));
}

std::optional<QString> hdrAusMpvGamma(const std::optional<QString> &gamma)
{
    const QString g = gamma.value_or(QString()).toLower();
    // "smpte2084" needs its own test because it does not contain "st2084".
    if (g == QLatin1String("pq") || g.contains(QLatin1String("st2084")) || g.contains(QLatin1String("smpte2084")))
        return QStringLiteral("PQ");
    if (g.contains(QLatin1String("hlg")) || g.contains(QLatin1String("arib")))
        return QStringLiteral("HLG");
    return std::nullopt;
}

std::optional<BildFormat> BildFormat::ausMpv(const std::optional<QString> &codec, const std::optional<QString> &gamma,
                                             const std::optional<QString> &pixelFormat)
{
    // A missing codec becomes an empty string, which contains none of the table's parts and so
    // gives no format.
    const auto mime = mimeAusMpvCodec(codec.value_or(QString()));
    if (!mime)
        return std::nullopt;
    return BildFormat{*mime, zehnBitAusMpv(pixelFormat, gamma), hdrAusMpvGamma(gamma)};
}

QString BildFormat::toString() const
{
    QString text = mime;
    if (zehnBit)
        text += QStringLiteral(" 10bit");
    if (hdr)
        text += QLatin1Char(' ') + *hdr;
    return text;
}

} // namespace tolvek
