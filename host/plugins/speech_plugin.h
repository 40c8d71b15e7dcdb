#pragma once

#include <QLocale>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

class PluginRegistrar;
class QTextToSpeech;

// Reading aloud for the app with the system's text-to-speech. The voice is only opened when
// the app first speaks, so registering costs the start-up nothing.
class SpeechPlugin final : public QObject
{
    Q_OBJECT
public:
    using Done = void (*)(void *token);

    SpeechPlugin();
    ~SpeechPlugin() override; // a text still being spoken counts as done

    void setLanguage(const QString &languageTag);
    // 0 slowest, 0.5 the voice's normal pace, 1 fastest.
    void setRate(double rate);
    void speak(const QString &text, Done done, void *token);
    void stop();

    // The toolkit's rate (-1 … 1, 0 normal) for the app's (0 … 1, 0.5 normal).
    static double voiceRate(double appRate);

private:
    QTextToSpeech *voice();
    bool languageAvailable();
    void onStateChanged(int state);
    void finishPending();

    struct Pending
    {
        Done done;
        void *token;
    };

    std::unique_ptr<QTextToSpeech> m_voice;
    QLocale m_locale;
    bool m_localeSet = false;
    double m_rate = 0.5;
    std::optional<Pending> m_pending;
    bool m_pendingStarted = false;
};

// Registers the speech plug-in; throws when the system has no text-to-speech engine at all.
void registerSpeechPlugin(PluginRegistrar &registrar);
