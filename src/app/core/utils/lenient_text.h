#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// Text that providers and servers send is read leniently: a byte that is not UTF-8 costs a character, never the
// item that holds it or the list around it.
//
// The rule for one text (a JSON string as written, a listing, a decoded guide text): valid UTF-8 stands as it is.
// A text that is not, but is plainly Latin-1, is read as Latin-1, so that "Café München" from a panel that writes
// Latin-1 shows as it was meant. Plainly Latin-1 means: no valid multi-byte UTF-8 sequence in it (which would make it
// UTF-8 with a fault) and none of the bytes 0x80–0x9F (control characters in Latin-1, found in no Latin-1 text, but
// in nearly every UTF-8 sequence cut short). Any other text keeps its UTF-8, and each ill-formed part of it becomes
// one U+FFFD, a part being as much of a sequence as began well (Unicode's "maximal subpart", as Qt and the web read
// it): overlong forms, encoded surrogates and cut-off sequences included.

namespace tolvek {

/// Whether `bytes` are valid UTF-8.
bool isUtf8(QByteArrayView bytes);
/// `bytes` as UTF-8 by the rule above.
QByteArray lenientUtf8(QByteArrayView bytes);
/// `bytes` decoded by the rule above.
QString lenientText(QByteArrayView bytes);

/// The JSON text `json` with every string (as written, escapes and all) mended by the rule above, and every escaped
/// lone surrogate ("\ud800" without the low half after it, "\udc00" without a high half before it) written as
/// "\ufffd": JSON readers refuse both, and a reader of the big lists would drop the item. None when nothing needed
/// mending. Readers read a reply as it came and mend it only when that read fails, so that a clean reply costs
/// nothing more.
std::optional<QByteArray> mendedJson(QByteArrayView json);

/// `json` parsed by nlohmann's reader (plain or ordered), and parsed again mended (`mendedJson`) when it does not
/// parse as it came; discarded when it is no JSON even then.
template <typename Json> Json parsedLeniently(QByteArrayView json);

} // namespace tolvek
