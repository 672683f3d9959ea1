#pragma once

#include "core/library/library_scanner.h"

#include <QString>

namespace tolvek {

class L;

/// What a test of a source tells the user: the verdict in words and, for every verdict but `ok`, the probe's detail
/// on a line of its own in parentheses. A missing folder reads differently for a folder of the device than for a
/// server.
QString probeMessage(const L &l, const SourceProbe &probe, SourceType type);

} // namespace tolvek
