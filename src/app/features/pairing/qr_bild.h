#pragma once

#include <QImage>
#include <QString>

namespace tolvek {

/// The QR code of `text` as a square image of `pixels` × `pixels`: dark modules on white, without a quiet zone
/// (the caller lays white around it). Module edges fall on whole pixels, so the code stays sharp at any size.
/// A null image when the text cannot be encoded or `pixels` is smaller than the code.
QImage qrBild(const QString &text, int pixels);

} // namespace tolvek
