#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class PreferencesStore;

// Texts the app keeps between runs that grow with what the server sends (the registry reply,
// help topics, placements, designs, the content index), each in a file of its own so that no
// preference write ever rewrites them and a start reads only those it needs.
class CacheStore
{
public:
    using Read = std::function<std::optional<QString>()>;

    virtual ~CacheStore() = default;

    // A read of `name` that may run on any thread, even after the store is gone: large caches
    // are read and parsed on a pool thread.
    virtual Read reading(const QString &name) const = 0;
    // Keeps `value` under `name`; false when it cannot reach the disk.
    virtual bool setText(const QString &name, const QString &value) = 0;

    std::optional<QString> text(const QString &name) const { return reading(name)(); }
};

// One file per name in `folder`, replaced whole and atomically by the file writer's thread,
// so a write costs the caller a copy of the text. Names become file names with anything but
// letters, digits, '.', '-' and '_' (and a leading dot) percent-encoded.
class FileCaches final : public CacheStore
{
public:
    explicit FileCaches(QString folder);
    ~FileCaches() override;

    FileCaches(const FileCaches &) = delete;
    FileCaches &operator=(const FileCaches &) = delete;

    Read reading(const QString &name) const override;
    bool setText(const QString &name, const QString &value) override;

    QString pathOf(const QString &name) const;

private:
    QString m_folder;
};

// The in-memory store of tests and of runs without a writable app-data folder.
class MemoryCaches final : public CacheStore
{
public:
    // Test seam: make every write fail, as a full disk would.
    bool failWrites = false;
    // Test seam: the names held, to compare everything kept.
    QStringList namesForTest() const { return m_values.keys(); }

    Read reading(const QString &name) const override;
    bool setText(const QString &name, const QString &value) override;

private:
    QHash<QString, QString> m_values;
};

// Earlier versions kept these caches inside the preferences: each one found there moves into
// `caches` (unless the cache store already holds a newer copy) and leaves the preferences.
// Nothing is dropped from the preferences that did not reach the cache store.
void moveCachesOutOf(PreferencesStore &prefs, CacheStore &caches);
