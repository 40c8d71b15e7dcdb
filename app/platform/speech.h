#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

// Reading aloud. The host supplies the implementation as its speech plug-in; without one the
// app stays silent.
class Speech
{
public:
    virtual ~Speech() = default;
    virtual void setLanguage(const QString &code) = 0;
    virtual void setRate(double rate) = 0;
    // Completes once the text has been spoken (or speaking was stopped).
    virtual QCoro::Task<> speak(const QString &text) = 0;
    virtual void stop() = 0;
};
