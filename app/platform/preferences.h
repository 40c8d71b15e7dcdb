#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

// The per-user key-value store for settings and caches. Reads give nothing for a missing key
// or a value of another type; writes report whether they reached the disk.
class PreferencesStore
{
public:
    virtual ~PreferencesStore() = default;

    virtual std::optional<QString> text(const QString &key) const = 0;
    virtual std::optional<QStringList> texts(const QString &key) const = 0;
    virtual std::optional<qint64> integer(const QString &key) const = 0;
    virtual std::optional<double> real(const QString &key) const = 0;

    virtual bool setText(const QString &key, const QString &value) = 0;
    virtual bool setTexts(const QString &key, const QStringList &value) = 0;
    virtual bool setInteger(const QString &key, qint64 value) = 0;
    virtual bool setReal(const QString &key, double value) = 0;

    virtual QStringList keys() const = 0;
    virtual bool remove(const QString &key) = 0;
};

// Values kept in one JSON object, each tagged with its type so a text "12" and an integer 12
// never mix. Shared by the file store and the in-memory double.
class JsonPreferences : public PreferencesStore
{
public:
    std::optional<QString> text(const QString &key) const override;
    std::optional<QStringList> texts(const QString &key) const override;
    std::optional<qint64> integer(const QString &key) const override;
    std::optional<double> real(const QString &key) const override;

    bool setText(const QString &key, const QString &value) override;
    bool setTexts(const QString &key, const QStringList &value) override;
    bool setInteger(const QString &key, qint64 value) override;
    bool setReal(const QString &key, double value) override;

    QStringList keys() const override;
    bool remove(const QString &key) override;

protected:
    // Called after every change; a false answer undoes the change.
    virtual bool persist() { return true; }

    QJsonObject m_values;

private:
    bool put(const QString &key, const QJsonObject &typed);
};

// One JSON file in the per-user app-data folder, replaced atomically after every change. A file
// that cannot be read as our format is kept aside as ".bad" and the store starts empty.
// Writes leave the UI thread at once: the file is serialised and written on the file writer's
// thread, and changes made before that write starts share it. A write reports failure when the
// folder cannot be made or the last write of the file failed. Going away waits for the writes.
class FilePreferences final : public JsonPreferences
{
public:
    explicit FilePreferences(QString path);
    ~FilePreferences() override;

    FilePreferences(const FilePreferences &) = delete;
    FilePreferences &operator=(const FilePreferences &) = delete;

    QString path() const { return m_path; }

protected:
    bool persist() override;

private:
    void load();

    QString m_path;
    bool m_folderMade = false;
};

// The in-memory store of tests and of runs without a writable app-data folder.
class MemoryPreferences final : public JsonPreferences
{
public:
    // Test seam: make every write fail, as a full disk would.
    bool failWrites = false;

protected:
    bool persist() override { return !failWrites; }
};
