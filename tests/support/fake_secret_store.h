#pragma once

#include "core/config/secret_store.h"

#include <QCoro/QCoroFuture>
#include <QFuture>
#include <QMap>

#include <optional>

namespace tolvek::test {

/// An in-memory key store. `failing` makes every read and write fail as a locked key ring does; `gate` and
/// `writeGate`, when set, hold reads and writes until the test finishes them (or for good: a prompt nobody
/// answers).
class FakeSecretStore final : public SecretStore
{
public:
    QCoro::Task<SecretLookup> read(QString name) override
    {
        ++reads;
        if (gate)
            co_await *gate;
        if (failing)
            co_return SecretLookup{SecretLookup::Status::Failed, {}, QStringLiteral("Schluesselbund gesperrt")};
        if (!entries.contains(name))
            co_return SecretLookup{SecretLookup::Status::NotFound, {}, {}};
        co_return SecretLookup{SecretLookup::Status::Found, entries.value(name), {}};
    }

    QCoro::Task<SecretWrite> write(QString name, QString value) override
    {
        ++writes;
        if (writeGate)
            co_await *writeGate;
        if (failing || failWrites)
            co_return SecretWrite{false, QStringLiteral("Schluesselbund gesperrt")};
        entries.insert(name, value);
        co_return SecretWrite{true, {}};
    }

    QMap<QString, QString> entries;
    bool failing = false;
    bool failWrites = false;
    int reads = 0;
    int writes = 0;
    std::optional<QFuture<void>> gate;
    std::optional<QFuture<void>> writeGate;
};

} // namespace tolvek::test
