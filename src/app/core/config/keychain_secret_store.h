#pragma once

#include "core/config/secret_store.h"

namespace tolvek {

/// The secret store of the desktop's key ring (Secret Service or KWallet, Keychain on macOS). Its plain-file
/// fallback stays off: without a key ring, reads and writes fail.
class KeychainSecretStore final : public SecretStore
{
public:
    QCoro::Task<SecretLookup> read(QString name) override;
    QCoro::Task<SecretWrite> write(QString name, QString value) override;
};

} // namespace tolvek
