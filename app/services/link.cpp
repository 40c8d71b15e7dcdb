/*
 * Handles the profile file shared by the app family, and opens family apps in the browser. The
 * file's place comes from windowsFile: APPDATA on Windows, or a configuration folder elsewhere.
 * loadKeltoProfile reads every member of that file as text, within a size cap. shareKeltoProfile
 * writes the nine known fields in a fixed order plus a time and source stamp, replacing the file
 * in one step. The launch address is the app's web address with a fixed query.
 */
#include "services/link.h"

#include "platform/atomic_file.h"
#include "platform/clock.h"
#include "platform/link_opener.h"
#include "platform/reply_reader.h"
#include "platform/services.h"
#include "services/registry.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

const QStringList &profileFields()
{
    static const QStringList fields = {u"name"_s,     u"dob"_s,     u"mobile"_s,
                                       u"business"_s, u"vehicle"_s, u"plot_l"_s,
                                       u"plot_b"_s,   u"bearing"_s, u"facing"_s};
    return fields;
}

QString keltoFieldName(const QString &key)
{
    static const QHash<QString, QString> labels = {
        {u"name"_s, u"Name"_s},
        {u"dob"_s, u"Date of birth"_s},
        {u"mobile"_s, u"Mobile"_s},
        {u"business"_s, u"Business"_s},
        {u"vehicle"_s, u"Vehicle no."_s},
        {u"plot_l"_s, u"Plot length (ft)"_s},
        {u"plot_b"_s, u"Plot breadth (ft)"_s},
        {u"bearing"_s, u"Bearing (°)"_s},
        {u"facing"_s, u"Facing"_s},
    };
    // Unknown keys come back unchanged, so "x" is labelled "x".
    return labels.value(key, key);
}

std::optional<QString> windowsFile()
{
    QString base = qEnvironmentVariable("APPDATA");
#ifdef Q_OS_WIN
    if (base.isEmpty()) {
        return std::nullopt;
    }
    // Only Windows turns the slashes into backslashes.
    return QDir::toNativeSeparators(base + QStringLiteral("/NUVORA/profile.json"));
#else
    // Other desktops keep per-user settings under the XDG configuration folder.
    if (base.isEmpty()) {
        // Tries APPDATA first even off Windows, then XDG_CONFIG_HOME, then the home folder's
        // .config.
        base = qEnvironmentVariable("XDG_CONFIG_HOME");
    }
    if (base.isEmpty()) {
        const QString home = QDir::homePath();
        if (home.isEmpty()) {
            return std::nullopt;
        }
        base = home + QStringLiteral("/.config");
    }
    return base + QStringLiteral("/NUVORA/profile.json");
#endif
}

QMap<QString, QString> loadKeltoProfile()
{
    const auto path = windowsFile();
    if (!path) {
        return {};
    }
    // Other programs write this file; a profile is a few hundred bytes, so anything larger
    // than the cap is not one and is never read into memory whole.
    constexpr qint64 maxProfileBytes = 1024 * 1024;
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxProfileBytes) {
        return {};
    }
    // Reads at most one byte past the cap, so a file that grew after the size check above is still
    // refused.
    const QByteArray bytes = file.read(maxProfileBytes + 1);
    if (bytes.size() > maxProfileBytes) {
        return {};
    }
    const auto document = reply::readJson(bytes);
    if (!document || !document->isObject()) {
        return {};
    }
    QMap<QString, QString> profile;
    const QJsonObject members = document->toObject();
    for (auto member = members.begin(); member != members.end(); ++member) {
        // Every member is kept, not just the nine fields, with non-text values turned into text.
        // The QMap sorts the members by key.
        profile.insert(member.key(), reply::textForm(member.value()));
    }
    return profile;
}

namespace {

QByteArray jsonString(const QString &text)
{
    const QByteArray list = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    // Writes a one-element array and strips the brackets, leaving the quoted and escaped string.
    // For example, a"b becomes ["a\"b"] and then "a\"b".
    return list.mid(1, list.size() - 2);
}

// Compact JSON in the given member order (QJsonObject would sort the members).
QByteArray orderedJson(const QList<QPair<QString, QString>> &members)
{
    QByteArray out = "{";
    for (const auto &[key, value] : members) {
        // A size above 1 means a member is already written; with no members the result is {}.
        if (out.size() > 1) {
            out += ',';
        }
        out += jsonString(key) + ':' + jsonString(value);
    }
    out += '}';
    return out;
}

} // namespace

int shareKeltoProfile(const QMap<QString, QString> &values)
{
    QList<QPair<QString, QString>> members;
    for (const QString &key : profileFields()) {
        // Only the nine fields are written, trimmed. Blank ones and any other keys in `values` are
        // left out.
        const QString value = values.value(key).trimmed();
        if (!value.isEmpty()) {
            members.append({key, value});
        }
    }
    // The stamp is milliseconds since the epoch, taken from the service clock, and is always
    // written after the fields.
    members.append(
        {QStringLiteral("_at"), QString::number(services::clock().now().toMSecsSinceEpoch())});
    members.append({QStringLiteral("_by"), QStringLiteral("hub")});

    const auto path = windowsFile();
    if (!path) {
        return 0;
    }
    // Replaced in one step: a crash mid-write must not leave every family app a broken file.
    if (!writeFileAtomically(*path, orderedJson(members))) {
        return 0;
    }
    // This is the catalogue size less one, so a catalogue of nine apps gives 8.
    return static_cast<int>(keltoApps().size()) - 1;
}

QCoro::Task<QSet<QString>> installedKeltoApps()
{
    // The registry must be loaded before keltoApps is read.
    co_await ensureKeltoRegistry();
    QSet<QString> ids;
    for (const KeltoApp &app : keltoApps()) {
        ids.insert(app.id);
    }
    co_return ids;
}

QUrl keltoAppLaunchUrl(const KeltoApp &app)
{
    QUrl url(app.webUrl());
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("do"), QStringLiteral("home"));
    query.addQueryItem(QStringLiteral("from"), QStringLiteral("hub"));
    // setQuery replaces the whole query, so any query already in the web address is dropped.
    url.setQuery(query);
    return url;
}

bool openKeltoApp(const KeltoApp &app)
{
    return services::links().open(keltoAppLaunchUrl(app));
}
