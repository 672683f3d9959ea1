#pragma once

#include <QStringView>

namespace tolvek {

/// The integer id of an item whose source has no numeric ids: an FNV-1a hash over the UTF-16 code units of
/// the text, cut to 31 bits and never 0, so it stays the same from one download of the catalogue to the
/// next. Only the empty text keeps the unmasked FNV offset basis; callers always hash a non-empty text.
qint64 stableId(QStringView text);

} // namespace tolvek
