#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <qcoro/qcorotask.h>

// Reading aloud. The host supplies the implementation as its speech plug-in; without one the
// app stays silent.
class Speech
{
public:
    virtual ~Speech() = default;
    virtual void setLanguage(const QString &code) = 0;
    // 0 slowest, 0.5 the voice's normal pace, 1 fastest. The host's plug-in turns this into
    // the toolkit's -1 … 1 (SpeechPlugin::voiceRate), so the app never sees the toolkit's scale.
    virtual void setRate(double rate) = 0;
    // Completes once the text has been spoken (or speaking was stopped).
    virtual QCoro::Task<> speak(const QString &text) = 0;
    virtual void stop() = 0;
};

// Test double: records every call in order ("language en-IN", "rate 0.42", "speak Namaste.",
// "stop") and keeps each text "being spoken" until the test finishes it, so a test can act
// between two sentences. With `finishAtOnce` every text is done as soon as it is asked for.
class RecordingSpeech final : public Speech
{
public:
    RecordingSpeech();
    ~RecordingSpeech() override; // a text still being spoken counts as done

    void setLanguage(const QString &code) override;
    void setRate(double rate) override;
    QCoro::Task<> speak(const QString &text) override;
    void stop() override;

    // Ends the text being spoken; false when none is.
    bool finishCurrent();
    bool speaking() const;

    QStringList calls;
    QStringList spoken;
    QString language;
    double rate = 0.5;
    bool finishAtOnce = false;
    // Makes the next speak fail as a voice without the language would.
    bool failNext = false;

private:
    struct Pending;
    std::shared_ptr<Pending> m_pending;
};
