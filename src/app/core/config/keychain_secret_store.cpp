/*
 * Wraps QtKeychain's signal-driven jobs as coroutines that read and write one named secret. Both
 * methods create a job, let run start it and wait, and translate the copied outcome. A missing
 * entry is kept apart from other errors on reading, because Geheimfach may create a new key only
 * in that case.
 */
#include "core/config/keychain_secret_store.h"

#include <QCoro/QCoroFuture>
#include <QPromise>
#include <qt6keychain/keychain.h>

#include <memory>

namespace tolvek {

namespace {

// Entries are filed under this service name, so with another one the existing entries would no
// longer be found.
const QString kService = QStringLiteral("Tolvek");

struct JobOutcome
{
    QKeychain::Error error = QKeychain::OtherError;
    QString errorText;
    QString text;
};

// Starts the job and resolves when it finishes. The outcome is copied inside the finished signal because the
// job deletes itself afterwards; the connection exists before start() since a job may finish inside it.
QCoro::Task<JobOutcome> run(QKeychain::Job *job)
{
    // The signal handler and the coroutine share ownership of the outcome and the promise, so both
    // stay valid whichever of the two ends last.
    auto outcome = std::make_shared<JobOutcome>();
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    const QFuture<void> finished = done->future();
    QObject::connect(job, &QKeychain::Job::finished, job, [outcome, done](QKeychain::Job *j) {
        outcome->error = j->error();
        outcome->errorText = j->errorString();
        if (auto *reader = qobject_cast<QKeychain::ReadPasswordJob *>(j))
            outcome->text = reader->textData();
        done->finish();
    });
    job->setAutoDelete(true);
    // Rules out QtKeychain's plain-text storage where no key service is available; the job then
    // ends with an error.
    job->setInsecureFallback(false);
    job->start();
    co_await finished;
    co_return *outcome;
}

} // namespace

QCoro::Task<SecretLookup> KeychainSecretStore::read(QString name)
{
    auto *job = new QKeychain::ReadPasswordJob(kService);
    job->setKey(name);
    const JobOutcome outcome = co_await run(job);
    SecretLookup result;
    if (outcome.error == QKeychain::NoError) {
        result.status = SecretLookup::Status::Found;
        result.value = outcome.text;
    } else if (outcome.error == QKeychain::EntryNotFound) {
        result.status = SecretLookup::Status::NotFound;
    } else {
        result.status = SecretLookup::Status::Failed;
        result.error = outcome.errorText;
    }
    co_return result;
}

QCoro::Task<SecretWrite> KeychainSecretStore::write(QString name, QString value)
{
    auto *job = new QKeychain::WritePasswordJob(kService);
    job->setKey(name);
    job->setTextData(value);
    const JobOutcome outcome = co_await run(job);
    co_return SecretWrite{outcome.error == QKeychain::NoError, outcome.errorText};
}

} // namespace tolvek
