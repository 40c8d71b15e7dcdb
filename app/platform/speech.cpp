/*
 * Implements the recording test voice. Each call is logged to calls. A speak that does not finish
 * at once parks a shared promise in m_pending and awaits its future. The coroutine resumes only
 * when finishCurrent ends that promise, which happens from stop, a later speak, the test itself,
 * or the destructor.
 */
#include "platform/speech.h"

#include <QFuture>
#include <QPromise>
#include <qcoro/qcorofuture.h>
#include <stdexcept>

struct RecordingSpeech::Pending
{
    QPromise<void> promise;
};

RecordingSpeech::RecordingSpeech() = default;

RecordingSpeech::~RecordingSpeech()
{
    finishCurrent();
}

void RecordingSpeech::setLanguage(const QString &code)
{
    language = code;
    calls.append(QStringLiteral("language ") + code);
}

void RecordingSpeech::setRate(double value)
{
    rate = value;
    calls.append(QStringLiteral("rate ") + QString::number(value));
}

QCoro::Task<> RecordingSpeech::speak(const QString &text)
{
    calls.append(QStringLiteral("speak ") + text);
    if (failNext) {
        // Cleared before the throw, so only one speak fails per setting; the call is still logged
        // but not added to spoken.
        failNext = false;
        throw std::runtime_error("the voice cannot speak this language");
    }
    spoken.append(text);
    if (finishAtOnce) {
        co_return;
    }
    // What is still being spoken is replaced, as a real voice does.
    finishCurrent();
    // Shared, so the promise outlives m_pending being cleared while this coroutine still awaits
    // its future.
    auto pending = std::make_shared<Pending>();
    pending->promise.start();
    QFuture<void> done = pending->promise.future();
    m_pending = pending;
    co_await done;
}

void RecordingSpeech::stop()
{
    calls.append(QStringLiteral("stop"));
    finishCurrent();
}

bool RecordingSpeech::finishCurrent()
{
    if (!m_pending) {
        return false;
    }
    // Moved out and reset before finish(), so speaking() is already false when the promise
    // completes.
    const std::shared_ptr<Pending> pending = std::move(m_pending);
    m_pending.reset();
    pending->promise.finish();
    return true;
}

bool RecordingSpeech::speaking() const
{
    return m_pending != nullptr;
}
