#pragma once

#include <QHash>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

// Secrets (session tokens) live in the operating system's credential store, never in the
// preferences file.
class SecretStore
{
public:
    virtual ~SecretStore() = default;
    virtual QCoro::Task<std::optional<QString>> read(QString name) = 0;
    virtual QCoro::Task<bool> write(QString name, QString secret) = 0;
    virtual QCoro::Task<bool> remove(QString name) = 0;
};

// Kept in memory for this run only: the test double, and the fall-back when no credential
// store answers.
class MemorySecretStore final : public SecretStore
{
public:
    QCoro::Task<std::optional<QString>> read(QString name) override;
    QCoro::Task<bool> write(QString name, QString secret) override;
    QCoro::Task<bool> remove(QString name) override;

private:
    QHash<QString, QString> m_secrets;
};

// The operating system's credential store; falls back to memory for the run when it fails.
class KeychainSecretStore final : public SecretStore
{
public:
    QCoro::Task<std::optional<QString>> read(QString name) override;
    QCoro::Task<bool> write(QString name, QString secret) override;
    QCoro::Task<bool> remove(QString name) override;

private:
    MemorySecretStore m_fallback;
    bool m_useFallback = false;
};
