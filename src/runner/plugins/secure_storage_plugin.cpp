/*
 * Reads, writes and deletes secrets in the system's keychain. Each accepted call starts one job,
 * and the answer goes out when that job finishes. The job's connection holds the result, so a job
 * that goes away without finishing still gets the caller an answer, from the result's destructor.
 */
#include "plugins/plugins.h"

#include <qt6keychain/keychain.h>

namespace tolvek::runner {

namespace {

// Entries are filed under this name; under another one those already stored would not be found.
const QString kService = QStringLiteral("Tolvek");

// The value comes as a function because it exists only once the job is done. The job deletes
// itself after finished, so the function may still read from it there.
void finishJob(QKeychain::Job *job, std::shared_ptr<MethodResult> result, std::function<QVariant()> value)
{
    QObject::connect(job, &QKeychain::Job::finished, job, [result, value = std::move(value)](QKeychain::Job *done) {
        // A missing entry is no error: reading it gives null, deleting it succeeds.
        if (done->error() == QKeychain::NoError)
            result->success(value());
        else if (done->error() == QKeychain::EntryNotFound)
            result->success();
        else
            result->error(QStringLiteral("keychain_error"), done->errorString(), int(done->error()));
    });
    job->start();
}

} // namespace

void registerSecureStorage(Registrar &registrar)
{
    registrar.addMethodChannel(
        QString::fromLatin1(kSecureStorageChannel),
        [](const QString &method, const QVariant &arguments, std::shared_ptr<MethodResult> result) {
            const QVariantMap args = arguments.toMap();
            const QString key = args.value(QStringLiteral("key")).toString();
            // Checked before the method, so an unknown method without a key is answered
            // bad_arguments.
            if (key.isEmpty())
                return result->error(QStringLiteral("bad_arguments"), QStringLiteral("key missing"));
            if (method == QLatin1String("read")) {
                auto *job = new QKeychain::ReadPasswordJob(kService);
                // With no keychain at hand the job fails rather than turning to unencrypted
                // storage.
                job->setInsecureFallback(false);
                job->setKey(key);
                return finishJob(job, result, [job] { return QVariant(job->textData()); });
            }
            if (method == QLatin1String("write")) {
                auto *job = new QKeychain::WritePasswordJob(kService);
                job->setInsecureFallback(false);
                job->setKey(key);
                job->setTextData(args.value(QStringLiteral("value")).toString());
                return finishJob(job, result, [] { return QVariant(); });
            }
            if (method == QLatin1String("delete")) {
                auto *job = new QKeychain::DeletePasswordJob(kService);
                job->setInsecureFallback(false);
                job->setKey(key);
                return finishJob(job, result, [] { return QVariant(); });
            }
            result->notImplemented();
        });
}

} // namespace tolvek::runner
