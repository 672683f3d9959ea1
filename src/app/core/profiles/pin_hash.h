#pragma once

#include <QString>

namespace tolvek {

/// The stored form of a profile PIN: "pbkdf2-sha256$<iterations>$<base64 salt>$<base64 key>", PBKDF2-HMAC-SHA256
/// over the PIN's UTF-8 bytes with a random 16-byte salt and a 32-byte key. The same on every device of a user,
/// since the value travels through the sync.
class PinHash
{
public:
    /// Iterations for new PINs: a check stays well under a second on a slow TV box.
    static constexpr int kIterationen = 120'000;

    /// The stored form of `pin` with a fresh salt; empty when no random salt could be had.
    static QString hash(const QString &pin);
    /// Whether `stored` carries the mark of the hashed form (and is not a plain PIN of older files).
    static bool istHash(const QString &stored);
    /// Whether `eingabe` is the PIN of `stored`, compared in constant time. A plain value of older files is compared
    /// as text. A hashed value that does not decode, or whose iteration count lies outside 1,000 to 1,000,000
    /// (the values come from other devices), never matches.
    static bool passt(const QString &stored, const QString &eingabe);
};

} // namespace tolvek
