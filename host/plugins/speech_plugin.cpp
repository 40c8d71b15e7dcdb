/*
 * Adapts the system's text-to-speech to the app's table of plain function pointers, which pass the
 * object back as an opaque pointer. Language and rate are stored and pushed to the voice whenever
 * it exists, also when voice() first opens it. Each speak holds one waiter, a callback and token,
 * that finishPending calls at most once: on end, error, stop, replacement or no speech at all.
 */
#include "speech_plugin.h"

#include "engine/engine.h"

#include <QTextToSpeech>
#include <stdexcept>

SpeechPlugin::SpeechPlugin() = default;

SpeechPlugin::~SpeechPlugin()
{
    if (m_voice) {
        m_voice->disconnect(this);
        m_voice->stop();
    }
    finishPending();
}

double SpeechPlugin::voiceRate(double appRate)
{
    // Maps 0…1 linearly onto -1…1 and clamps: 0.5 gives 0, 0.75 gives 0.5, and 1.2 gives 1.4,
    // which is cut to 1.
    return qBound(-1.0, (appRate - 0.5) * 2.0, 1.0);
}

QTextToSpeech *SpeechPlugin::voice()
{
    if (!m_voice) {
        m_voice = std::make_unique<QTextToSpeech>();
        // State changes drive the waiter: Speaking marks it started, while Ready or Error finishes
        // it.
        connect(m_voice.get(), &QTextToSpeech::stateChanged, this,
                [this](QTextToSpeech::State state) { onStateChanged(state); });
        m_voice->setRate(voiceRate(m_rate));
        if (m_localeSet) {
            m_voice->setLocale(m_locale);
        }
    }
    return m_voice.get();
}

void SpeechPlugin::setLanguage(const QString &languageTag)
{
    m_locale = QLocale(QString(languageTag).replace(u'-', u'_'));
    m_localeSet = true;
    if (m_voice) {
        m_voice->setLocale(m_locale);
    }
}

void SpeechPlugin::setRate(double rate)
{
    m_rate = rate;
    if (m_voice) {
        m_voice->setRate(voiceRate(rate));
    }
}

bool SpeechPlugin::languageAvailable()
{
    // With no language set the voice's default is used, so speaking is allowed, and the voice is
    // not opened just to ask.
    if (!m_localeSet) {
        return true;
    }
    const QList<QLocale> locales = voice()->availableLocales();
    for (const QLocale &locale : locales) {
        // Only the language is compared: en_GB matches a voice for en_US.
        if (locale.language() == m_locale.language()) {
            return true;
        }
    }
    return false;
}

void SpeechPlugin::speak(const QString &text, Done done, void *token)
{
    // What is still being spoken is replaced, and its waiter released.
    if (m_voice && m_voice->state() == QTextToSpeech::Speaking) {
        m_voice->stop();
    }
    finishPending();
    m_pending = Pending{done, token};
    m_pendingStarted = false;
    // Nothing to say, or a language the voice does not have: done at once, silently.
    if (text.trimmed().isEmpty() || !languageAvailable()) {
        finishPending();
        return;
    }
    voice()->say(text);
    // If the voice is already in Error right after say, the waiter is released here instead of
    // being left waiting.
    if (m_voice->state() == QTextToSpeech::Error) {
        finishPending();
    }
}

void SpeechPlugin::stop()
{
    if (m_voice) {
        m_voice->stop();
    }
    finishPending();
}

void SpeechPlugin::onStateChanged(int state)
{
    switch (state) {
    case QTextToSpeech::Speaking:
        m_pendingStarted = true;
        break;
    case QTextToSpeech::Ready:
        // A "ready" from the text stopped before this one started does not end this one.
        if (m_pendingStarted) {
            finishPending();
        }
        break;
    case QTextToSpeech::Error:
        finishPending();
        break;
    default:
        break;
    }
}

void SpeechPlugin::finishPending()
{
    if (!m_pending) {
        return;
    }
    // Copied and cleared before the callback, so a callback that speaks again starts from a clean
    // state.
    const Pending pending = *m_pending;
    m_pending.reset();
    m_pendingStarted = false;
    if (pending.done) {
        pending.done(pending.token);
    }
}

namespace {

SpeechPlugin *self(void *plugin)
{
    return static_cast<SpeechPlugin *>(plugin);
}

NuvoraSpeechPlugin tableFor(SpeechPlugin *plugin)
{
    NuvoraSpeechPlugin table{};
    table.self = plugin;
    table.setLanguage = [](void *p, const char *tag) {
        // Null strings from the app become empty ones; for speak, an empty text releases the
        // waiter at once.
        self(p)->setLanguage(QString::fromUtf8(tag ? tag : ""));
    };
    table.setRate = [](void *p, double rate) {
        self(p)->setRate(rate);
    };
    table.speak = [](void *p, const char *text, void (*done)(void *), void *token) {
        self(p)->speak(QString::fromUtf8(text ? text : ""), done, token);
    };
    table.stop = [](void *p) {
        self(p)->stop();
    };
    table.release = [](void *p) {
        // Deletes the object handed over in registerSpeechPlugin; its destructor stops the voice
        // and releases any waiter.
        delete self(p);
    };
    return table;
}

} // namespace

void registerSpeechPlugin(PluginRegistrar &registrar)
{
    // Only the list of engines is read here; a voice is opened on first use.
    if (QTextToSpeech::availableEngines().isEmpty()) {
        // registerPlugins catches this and reports it as this plug-in's failure.
        throw std::runtime_error("no text-to-speech engine is installed");
    }
    auto plugin = std::make_unique<SpeechPlugin>();
    registrar.registerSpeech(tableFor(plugin.get()));
    // The app owns it now and releases it through the table.
    static_cast<void>(plugin.release());
}
