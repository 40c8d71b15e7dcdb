#pragma once

#include "platform/notifier.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

struct AppLanguage
{
    QString code;
    QString nativeName;
};

// The 17 languages the app offers, in the order of the language menu.
const QList<AppLanguage> &appLanguages();
bool isAppLanguage(const QString &code);

// The current language code; "en" until the stored choice is loaded.
Notifier<QString> &appLang();

using TranslationCatalog = QHash<QString, QHash<QString, QString>>;

// Loads the stored language choice; the packaged catalogue is read when a text first needs
// it. Never fails: a bad catalogue leaves every language in English, a bad stored code leaves
// "en".
void initI18n();

// The catalogue built from the text of the catalogue asset; empty when any part is malformed.
TranslationCatalog parseCatalog(const QByteArray &assetText);

// Test seam: replace the catalogue that initI18n would load.
void setCatalogForTest(TranslationCatalog catalog);

// The translation of an English text in the current language, or the text itself.
QString t(const QString &text);

// Switches the language (an unknown code means "en") and remembers the choice.
void setLang(const QString &code);
