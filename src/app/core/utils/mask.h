#pragma once

#include <QString>

namespace tolvek {

/// Removes user names, passwords, tokens and configured server addresses from a text before it is
/// logged or shown. With `hostAuch` false the configured addresses stay visible.
QString maskiereZugangsdaten(const QString &text, bool hostAuch = true);

} // namespace tolvek
