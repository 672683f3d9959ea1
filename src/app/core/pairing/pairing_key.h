#pragma once

#include <QByteArray>
#include <QString>

namespace tolvek {

/// The AES-256 key of a pairing payload, derived from the normalised pairing code under a fixed prefix that
/// every device uses.
QByteArray pairingKey(const QString &code);

} // namespace tolvek
