#pragma once

#include "core/library/library_scanner.h"

#include <QString>

namespace tolvek {

class L;

/// What a test of a source tells the user: the verdict in words and, for every verdict but `ok`, the probe's detail
/// on a line of its own in parentheses. A missing folder reads differently for a folder of the device than for a
/// server.
QString probeMessage(const L &l, const SourceProbe &probe, SourceType type);

/// A folder's listing longer than a listing may be: its size when the server announced it, and the limit, in KB.
QString listingTooLargeMessage(const L &l, std::optional<qint64> bytes);

} // namespace tolvek
