/*
 * Wraps one-shot QtKeychain jobs as futures. Each call creates a job as a child of the store,
 * connects its finished signal, starts it and returns; the handler later settles a shared promise
 * with a value or with SecureStoreUnavailable. The answers arrive as signals, so the store's
 * thread must keep its event loop running.
 */
#include "data/shared_preference/secure_credential_store.h"

#include <QPromise>
#include <qt6keychain/keychain.h>

#include <memory>

namespace {
// Copies the code and text out of the job, so the exception stays valid after the job has deleted
// itself.
SecureStoreUnavailable unavailable(QKeychain::Job *job)
{
    return SecureStoreUnavailable("Secure store unavailable (" + std::to_string(int(job->error())) + "): "
                                  + job->errorString().toStdString());
}
} // namespace

// The dropped connections hold the promises, so callers still waiting see their futures cancelled.
SecureCredentialStore::~SecureCredentialStore()
{
    // A job deletes itself once it has finished (auto-delete); its connection to this store ends
    // here, so its answer goes nowhere.
    for (QKeychain::Job *job : findChildren<QKeychain::Job *>(Qt::FindDirectChildrenOnly))
        job->setParent(nullptr);
}

QFuture<std::optional<QString>> SecureCredentialStore::read(const QString &key)
{
    auto promise = std::make_shared<QPromise<std::optional<QString>>>();
    promise->start();
    auto *job = new QKeychain::ReadPasswordJob(_service, this);
    job->setKey(key);
    job->setAutoDelete(true);
    connect(job, &QKeychain::Job::finished, this, [promise](QKeychain::Job *j) {
        auto *read = static_cast<QKeychain::ReadPasswordJob *>(j);
        // A stored empty text comes back as a present, empty value; only a missing entry gives
        // none.
        if (j->error() == QKeychain::NoError)
            promise->addResult(std::optional<QString>(read->textData()));
        else if (j->error() == QKeychain::EntryNotFound)
            promise->addResult(std::optional<QString>());
        else
            promise->setException(std::make_exception_ptr(unavailable(j)));
        promise->finish();
    });
    job->start();
    return promise->future();
}

QFuture<void> SecureCredentialStore::write(const QString &key, const QString &value)
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    auto *job = new QKeychain::WritePasswordJob(_service, this);
    job->setKey(key);
    job->setTextData(value);
    job->setAutoDelete(true);
    connect(job, &QKeychain::Job::finished, this, [promise](QKeychain::Job *j) {
        if (j->error() != QKeychain::NoError)
            promise->setException(std::make_exception_ptr(unavailable(j)));
        // finish() must follow setException() as well, because waiters are released only once the
        // future is finished.
        promise->finish();
    });
    job->start();
    return promise->future();
}

QFuture<void> SecureCredentialStore::remove(const QString &key)
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    auto *job = new QKeychain::DeletePasswordJob(_service, this);
    job->setKey(key);
    job->setAutoDelete(true);
    connect(job, &QKeychain::Job::finished, this, [promise](QKeychain::Job *j) {
        // Removing a key that is not there succeeds, so a removal can be repeated.
        if (j->error() != QKeychain::NoError && j->error() != QKeychain::EntryNotFound)
            promise->setException(std::make_exception_ptr(unavailable(j)));
        promise->finish();
    });
    job->start();
    return promise->future();
}
