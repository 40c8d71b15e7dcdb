#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>
#include <stdexcept>

// One family app of the catalogue.
struct KeltoApp
{
    QString id;
    QString name;
    QString emoji;
    QString scheme;  // carried, not used on the desktop
    QString package; // carried, not used on the desktop
    QString web;     // folder of the app's web version on the server
    QString about;   // English one-line description
    QString section; // always one of the five section ids
    QHash<QString, QString> aboutT;
    std::optional<QJsonObject> android;
    std::optional<QJsonObject> windows;
    // The desktop offer for this platform ("windows" on Windows, "linux" elsewhere).
    std::optional<QJsonObject> desktopOffer;

    QString webUrl() const;

    // Builds an app from a registry entry; throws KeltoAppError when "about_t", "android",
    // "windows" or "linux" is present and not an object.
    static KeltoApp fromJson(const QJsonObject &object);
};

class KeltoAppError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct KeltoSection
{
    QString id;
    QString emoji;
    QString title;
    QString description;
};

const QList<KeltoSection> &keltoSections();
const QList<KeltoApp> &builtInApps();

// The section an entry belongs to: its own when valid, else the built-in row's, else "general".
QString sectionOf(const QString &id, const QString &section);

// The current catalogue, in registry order; the built-in list until a registry is applied.
const QList<KeltoApp> &keltoApps();
void setKeltoApps(QList<KeltoApp> apps); // an empty list is ignored
std::optional<KeltoApp> keltoAppById(const QString &id);

// The catalogue grouped by section, in section order, empty sections left out.
QList<QPair<KeltoSection, QList<KeltoApp>>> keltoBySection(const QList<KeltoApp> &apps);

// The app's description in the current language.
QString keltoAbout(const KeltoApp &app);
