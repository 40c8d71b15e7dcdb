/*
 * Stores secrets either in memory or in the system credential store, running QtKeychain jobs
 * awaited as coroutines. The keychain store switches to its in-memory fallback for the rest of its
 * life after the first read or write that fails for any reason other than a missing entry. From
 * then on, reads and writes touch only memory.
 */
#include "platform/secret_store.h"

#include <qcoro/qcorosignal.h>
#include <qt6keychain/keychain.h>

namespace {
const QString kService = QStringLiteral("NUVORA Hub");

template <typename Job>
QCoro::Task<bool> runJob(Job *job)
{
    // The job is a local in the caller's coroutine frame, so it must not delete itself when it
    // finishes.
    job->setAutoDelete(false);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    co_return job->error() == QKeychain::NoError;
}
} // namespace

QCoro::Task<std::optional<QString>> MemorySecretStore::read(QString name)
{
    const auto found = m_secrets.constFind(name);
    co_return found == m_secrets.constEnd() ? std::nullopt : std::optional(*found);
}

QCoro::Task<bool> MemorySecretStore::write(QString name, QString secret)
{
    m_secrets.insert(name, secret);
    co_return true;
}

QCoro::Task<bool> MemorySecretStore::remove(QString name)
{
    m_secrets.remove(name);
    co_return true;
}

QCoro::Task<std::optional<QString>> KeychainSecretStore::read(QString name)
{
    if (m_useFallback) {
        co_return co_await m_fallback.read(name);
    }
    QKeychain::ReadPasswordJob job(kService);
    job.setKey(name);
    if (co_await runJob(&job)) {
        co_return job.textData();
    }
    // A missing entry is an answer from a working store, so the store does not switch to memory.
    if (job.error() == QKeychain::EntryNotFound) {
        co_return std::nullopt;
    }
    m_useFallback = true;
    co_return co_await m_fallback.read(name);
}

QCoro::Task<bool> KeychainSecretStore::write(QString name, QString secret)
{
    if (!m_useFallback) {
        QKeychain::WritePasswordJob job(kService);
        job.setKey(name);
        job.setTextData(secret);
        if (co_await runJob(&job)) {
            co_return true;
        }
        m_useFallback = true;
    }
    co_return co_await m_fallback.write(name, secret);
}

QCoro::Task<bool> KeychainSecretStore::remove(QString name)
{
    // The memory copy is removed first, whichever store is in use, so a secret written after a
    // fallback is gone too.
    co_await m_fallback.remove(name);
    if (m_useFallback) {
        co_return true;
    }
    QKeychain::DeletePasswordJob job(kService);
    job.setKey(name);
    const bool removed = co_await runJob(&job);
    co_return removed || job.error() == QKeychain::EntryNotFound;
}
