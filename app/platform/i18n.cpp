/*
 * Keeps the current language in a shared notifier and translates English texts through a catalogue
 * read lazily from a packaged JSON asset. initI18n clears the catalogue and restores the stored
 * choice. t looks texts up and loads the catalogue on the first non-English lookup, and setLang
 * switches the language and stores it. parseCatalog builds the per-language maps, all or nothing.
 */
#include "platform/i18n.h"

#include "platform/pref_keys.h"
#include "platform/preferences.h"
#include "platform/reply_reader.h"
#include "platform/services.h"

#include <QFile>
#include <QJsonObject>

namespace {

const QString kAssetPath = QStringLiteral(":/assets/i18n.json");

struct CatalogState
{
    TranslationCatalog texts;
    bool loaded = false;
};

CatalogState &catalogState()
{
    static CatalogState instance;
    return instance;
}

// Read on the first text shown in another language than English: an English start never
// parses the other sixteen.
const TranslationCatalog &catalog()
{
    CatalogState &state = catalogState();
    if (!state.loaded) {
        // Marked loaded before the read, so an unreadable or malformed asset leaves an empty
        // catalogue that is not read again in this run.
        state.loaded = true;
        QFile asset(kAssetPath);
        state.texts =
            asset.open(QIODevice::ReadOnly) ? parseCatalog(asset.readAll()) : TranslationCatalog{};
    }
    return state.texts;
}

} // namespace

const QList<AppLanguage> &appLanguages()
{
    static const QList<AppLanguage> languages = {
        {"en", "English"}, {"hi", "हिंदी"},   {"mr", "मराठी"}, {"bn", "বাংলা"},  {"te", "తెలుగు"},
        {"ta", "தமிழ்"},    {"gu", "ગુજરાતી"}, {"kn", "ಕನ್ನಡ"},  {"ml", "മലയാളം"}, {"pa", "ਪੰਜਾਬੀ"},
        {"or", "ଓଡ଼ିଆ"},     {"as", "অসমীয়া"}, {"ne", "नेपाली"}, {"sa", "संस्कृतम्"},  {"mai", "मैथिली"},
        {"kok", "कोंकणी"},  {"doi", "डोगरी"},
    };
    return languages;
}

bool isAppLanguage(const QString &code)
{
    for (const AppLanguage &language : appLanguages()) {
        if (language.code == code) {
            return true;
        }
    }
    return false;
}

Notifier<QString> &appLang()
{
    static Notifier<QString> lang(QStringLiteral("en"));
    return lang;
}

TranslationCatalog parseCatalog(const QByteArray &assetText)
{
    const auto parsed = reply::readJson(assetText);
    if (!parsed || !parsed->isObject()) {
        return {};
    }
    TranslationCatalog result;
    const QJsonObject languages = parsed->toObject();
    for (auto language = languages.begin(); language != languages.end(); ++language) {
        if (!language.value().isObject()) {
            return {}; // one bad language empties the whole catalogue
        }
        QHash<QString, QString> texts;
        const QJsonObject entries = language.value().toObject();
        for (auto entry = entries.begin(); entry != entries.end(); ++entry) {
            // Entry values are not type-checked; each one is stored in the form reply::textForm
            // gives it.
            texts.insert(entry.key(), reply::textForm(entry.value()));
        }
        result.insert(language.key(), texts);
    }
    return result;
}

void setCatalogForTest(TranslationCatalog value)
{
    // Marks the catalogue as loaded, so catalog() never replaces it with the asset until initI18n
    // clears it.
    catalogState() = {std::move(value), true};
}

void initI18n()
{
    // Resets loaded to false, so the next non-English lookup rereads the asset and discards any
    // catalogue set earlier.
    catalogState() = {};

    const auto stored = services::prefs().text(prefkeys::language);
    // A missing or unknown stored code leaves appLang unchanged.
    if (stored && isAppLanguage(*stored)) {
        appLang().set(*stored);
    }
}

QString t(const QString &text)
{
    const QString &lang = appLang().value();
    // English and empty texts skip the catalogue, so an English run never loads it.
    if (lang == u"en" || text.isEmpty()) {
        return text;
    }
    const auto language = catalog().constFind(lang);
    if (language == catalog().constEnd()) {
        return text;
    }
    // A text that is missing from that language falls back to itself, so an untranslated label
    // stays in English.
    return language->value(text, text);
}

void setLang(const QString &code)
{
    const QString chosen = isAppLanguage(code) ? code : QStringLiteral("en");
    appLang().set(chosen);
    services::prefs().setText(prefkeys::language, chosen); // a failed write still switches this run
}
