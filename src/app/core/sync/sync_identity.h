#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace tolvek {

class AppSettings;

/// Where a vault lives on the maker's server and the key its blob is sealed with.
struct VaultRef
{
    QString id;     ///< 64 lower-case hex digits
    QByteArray key; ///< 32 raw bytes, an AES-256 key

    bool operator==(const VaultRef &) const = default;
};

/// The identities of the user's vaults, read anew from the settings on every call: the account vault when an
/// account key is set, else the line vault, and the legacy vault of older installations. Ids and keys are
/// unsalted hashes under fixed prefixes because every device of the user must derive the same ones.
class SyncIdentity
{
public:
    explicit SyncIdentity(const AppSettings &settings);

    /// An account key as the user may type it (blanks, hyphens, lower case) in its one form: upper case, only
    /// A–Z and 0–9; empty when nothing remains.
    static QString normalizedAccount(const QString &typed);
    /// A fresh account key: 24 base32 symbols (120 random bits); empty when the random source fails.
    static QString neuesKonto();

    /// The account identity from `AppSettings::syncKonto`; none when it normalises to nothing.
    std::optional<QString> identity() const;
    /// Trimmed user name, "|", trimmed password of the current access.
    QString lineId() const;
    /// Host, user name and password exactly as stored, joined by "|".
    QString legacyLine() const;

    /// The current vault: the account vault when there is an account identity, else the line vault.
    VaultRef current() const;
    VaultRef line() const;
    VaultRef legacy() const;

    QString accountKey() const { return current().id; }
    QByteArray encKey() const { return current().key; }
    QString lineAccountKey() const { return line().id; }
    QByteArray lineEncKey() const { return line().key; }
    QString legacyAccountKey() const { return legacy().id; }
    QByteArray legacyEncKey() const { return legacy().key; }

    /// An access is configured and the current vault's identity holds something private, so that no two
    /// strangers share a vault.
    bool enabled() const;

private:
    const AppSettings &m_settings;
};

} // namespace tolvek
