/*
 * Judges a list of decoder entries: whether one in hardware handles a given MIME type, and what
 * the summary says about each named format. The coroutines fetch the list through laden() and hand
 * it to static functions that work only on their arguments. An empty list counts as unknown, not
 * as a lack of decoders, so it gives no value and no summary lines.
 */
#include "core/diagnostics/codec_inventar.h"

#include "core/config/app_texte.h"

#include <algorithm>

namespace tolvek {

namespace {

struct CodecName
{
    const char *mime;
    const char *name;
};

// The order of these entries is the order of the summary's lines. The MIME strings are compared
// exactly, including case.
constexpr CodecName kVideo[] = {
    {"video/avc", "H.264"},         {"video/hevc", "HEVC (H.265)"}, {"video/av01", "AV1"},
    {"video/x-vnd.on2.vp9", "VP9"}, {"video/mp4v-es", "MPEG-4"},    {"video/mpeg2", "MPEG-2"},
};

constexpr CodecName kAudio[] = {
    {"audio/aac", "AAC"},
    {"audio/ac3", "AC-3 (Dolby Digital)"},
    {"audio/eac3", "E-AC-3 (Dolby Digital Plus)"},
    {"audio/vnd.dts", "DTS"},
    {"audio/vnd.dts.hd", "DTS-HD"},
    {"audio/truehd", "TrueHD"},
    {"audio/opus", "Opus"},
    {"audio/flac", "FLAC"},
};

} // namespace

QCoro::Task<std::optional<bool>> CodecInventar::kannHardware(QString mime, bool zehnBit)
{
    const QList<CodecEintrag> liste = co_await laden();
    co_return kannHardwareIn(liste, mime, zehnBit);
}

// An unknown answer for HEVC stays unknown, but an unknown one for H.264 after a definite no for
// HEVC counts as no.
QCoro::Task<std::optional<bool>> CodecInventar::exoPlayerEmpfohlen()
{
    const std::optional<bool> hevc = co_await kannHardware(QStringLiteral("video/hevc"));
    if (!hevc)
        co_return std::nullopt;
    if (*hevc)
        co_return true;
    const std::optional<bool> avc = co_await kannHardware(QStringLiteral("video/avc"));
    co_return avc.value_or(false);
}

QCoro::Task<QStringList> CodecInventar::zusammenfassung()
{
    const QList<CodecEintrag> liste = co_await laden();
    co_return zusammenfassungAus(liste, AppTexte::texte());
}

std::optional<bool> CodecInventar::kannHardwareIn(const QList<CodecEintrag> &liste, const QString &mime, bool zehnBit)
{
    if (liste.isEmpty())
        return std::nullopt;
    // Without zehnBit, ten-bit decoders match as well; with it, all three conditions must hold for
    // the same entry.
    return std::any_of(liste.begin(), liste.end(),
                       [&](const CodecEintrag &e) { return e.mime == mime && e.hardware && (!zehnBit || e.zehnBit); });
}

QStringList CodecInventar::zusammenfassungAus(const QList<CodecEintrag> &liste, const L &texte)
{
    QStringList zeilen;
    if (liste.isEmpty())
        return zeilen;
    for (const CodecName &c : kVideo) {
        const QString mime = QString::fromLatin1(c.mime);
        bool vorhanden = false;
        bool hardware = false;
        int breite = 0;
        int hoehe = 0;
        for (const CodecEintrag &e : liste) {
            if (e.mime != mime)
                continue;
            vorhanden = true;
            if (e.softwareOnly)
                continue;
            hardware = true;
            // Width and height are maximised separately: entries of 4096x2160 and 3840x2304 give
            // 4096x2304, a size neither of them lists.
            breite = std::max(breite, e.maxBreite);
            hoehe = std::max(hoehe, e.maxHoehe);
        }
        QString zeile = QString::fromLatin1(c.name) + QStringLiteral(": ");
        if (!vorhanden)
            zeile += texte.codecNotPresent();
        else if (!hardware)
            zeile += texte.codecSoftwareOnly();
        else {
            zeile += texte.codecHardware();
            // Both stay 0 when no counted entry gives a size; the line then ends after the
            // hardware text.
            if (breite > 0 && hoehe > 0)
                zeile += QStringLiteral(", ") + texte.codecUpTo(breite, hoehe);
        }
        zeilen << zeile;
    }
    for (const CodecName &c : kAudio) {
        const QString mime = QString::fromLatin1(c.mime);
        const bool vorhanden =
            std::any_of(liste.begin(), liste.end(), [&mime](const CodecEintrag &e) { return e.mime == mime; });
        zeilen << QString::fromLatin1(c.name) + QStringLiteral(": ") +
                      (vorhanden ? texte.codecPresent() : texte.codecNotPresent());
    }
    return zeilen;
}

} // namespace tolvek
