#pragma once

#include <QString>

namespace tolvek {

/// A 32-hex-digit identifier of one provider access, so that stored data can tell whether they belong to the
/// current one. Host and playlist address ignore letter case and surrounding blanks; the user name only blanks.
QString zugangKennungFuer(const QString &kind, const QString &host, const QString &user, const QString &playlist);

/// The identifier of the access the settings currently hold.
QString zugangKennung();

} // namespace tolvek
