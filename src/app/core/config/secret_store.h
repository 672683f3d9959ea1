#pragma once

#include <QCoro/QCoroTask>
#include <QString>

namespace tolvek {

/// The answer of a secure key store to a read.
struct SecretLookup
{
    enum class Status {
        Found,
        NotFound, ///< the store works and holds no such entry
        Failed,   ///< locked, unavailable, refused or broken: nothing is known about the entry
    };
    Status status = Status::Failed;
    QString value;
    QString error;
};

/// The answer of a secure key store to a write.
struct SecretWrite
{
    bool ok = false;
    QString error;
};

/// The platform's secure key store, reduced to what the application needs: named text entries.
class SecretStore
{
public:
    virtual ~SecretStore() = default;
    virtual QCoro::Task<SecretLookup> read(QString name) = 0;
    virtual QCoro::Task<SecretWrite> write(QString name, QString value) = 0;
};

} // namespace tolvek
