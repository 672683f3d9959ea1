/*
 * Turns the outcome of a source test into the text the user reads, one wording per status, with
 * the byte counts of an oversized listing given in KB.
 */
#include "features/library/probe_message.h"

#include "l10n/app_localizations.h"

namespace tolvek {

QString probeMessage(const L &l, const SourceProbe &probe, SourceType type)
{
    QString text;
    switch (probe.status) {
    case ProbeStatus::ok:
        return l.libprobeOk(probe.count);
    case ProbeStatus::noMedia:
        text = l.libprobeNoMedia();
        break;
    case ProbeStatus::noListing:
        text = l.libprobeNoListing();
        break;
    case ProbeStatus::authFailed:
        text = l.libprobeAuth();
        break;
    case ProbeStatus::unreachable:
        text = l.libprobeUnreachable();
        break;
    case ProbeStatus::notFound:
        text = type == SourceType::local ? l.libprobeFolderMissing() : l.libprobeNotFound();
        break;
    case ProbeStatus::unsupported:
        text = l.libprobeSmb();
        break;
    case ProbeStatus::tooLarge:
        text = listingTooLargeMessage(l, probe.listingBytes);
        break;
    }
    // An empty detail counts as none; otherwise the text would end in a bare pair of parentheses.
    if (probe.detail && !probe.detail->isEmpty())
        text += QStringLiteral("\n(") + *probe.detail + u')';
    return text;
}

QString listingTooLargeMessage(const L &l, std::optional<qint64> bytes)
{
    // Rounded up: a listing a byte over the limit never reads as the limit itself.
    const auto kb = [](qint64 n) { return (n + 1023) / 1024; };
    // Size and limit share the rounding, so they can be compared: 2049 bytes read as 3 KB, 2048 as
    // 2. Without an announced size only the limit is passed on.
    return bytes ? l.libprobeTooLarge(kb(*bytes), kb(kListingMaxBytes))
                 : l.libprobeTooLargeUnknown(kb(kListingMaxBytes));
}

} // namespace tolvek
