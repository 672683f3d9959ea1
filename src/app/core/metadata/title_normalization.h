#pragma once

#include <QString>
#include <QStringView>

namespace tolvek {

/// The one title key of the application, so that titles from different sources meet: lower case, German
/// umlauts and ß spelt out ("ae", "oe", "ue", "ss"), every character other than a-z, 0-9 and the space
/// turned into a space, runs of white space made one space, trimmed. "Das Erste HD!" gives "das erste hd".
QString normalizeTitle(QStringView text);

/// The same key for names in any script: letters (with their marks) and digits of every script are kept as
/// well, so that "НТВ" and "ΕΡΤ1" keep keys of their own, and so are the characters of `kept`. For names in
/// German or English without those it equals `normalizeTitle`.
QString normalizeName(QStringView text, QStringView kept = {});

} // namespace tolvek
