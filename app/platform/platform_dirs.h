#pragma once

#include <QString>

// The per-user folders the app keeps files in.
class PlatformDirs
{
public:
    virtual ~PlatformDirs() = default;
    virtual QString temporary() const;
    virtual QString applicationSupport() const;
};

// Test double: both folders under one root the test owns.
class FixedDirs final : public PlatformDirs
{
public:
    explicit FixedDirs(QString root) : m_root(std::move(root)) {}
    QString temporary() const override { return m_root + QStringLiteral("/tmp"); }
    QString applicationSupport() const override { return m_root + QStringLiteral("/support"); }

private:
    QString m_root;
};
