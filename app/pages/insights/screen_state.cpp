/*
 * Drives the Myself screen's state through coroutines on a MyselfApi made on first use. start
 * reads the stored session and then the insights quietly, while a sign-in step, act, chooseDays
 * and a reload each end in a new read, and signOut resets. Every coroutine keeps a QPointer to the
 * state and checks it and gone() after each await, because the state can be deleted while a
 * request waits. Each change ends with the changed signal so the view can render again.
 */
#include "pages/insights/screen_state.h"

#include "services/myself_api.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

namespace {

// The refusals that mean the session is not (or no longer) good for the insights.
bool refusesSession(int status)
{
    // A redirect (303), unauthorized (401) or forbidden (403) reply counts as a refusal of the
    // session; any other status is an ordinary failure.
    return status == 303 || status == 401 || status == 403;
}

} // namespace

MyselfScreenState::MyselfScreenState(QObject *parent) : PageState(parent) {}

MyselfScreenState::~MyselfScreenState()
{
    // This is set before the aborts below, so each coroutine they resume sees gone() and returns
    // before touching members.
    m_closing = true;
    // Its requests end now, while the event loop still runs; the client goes on the next turn
    // rather than inside the page's teardown, when their callers resume and find the state gone.
    if (m_api) {
        m_api->abortRequests();
        // Moving the unique_ptr into a shared_ptr held by an empty lambda keeps the client alive
        // until that queued call runs and is destroyed.
        QTimer::singleShot(0, QCoreApplication::instance(),
                           [api = std::shared_ptr<MyselfApi>(std::move(m_api))] {});
    }
}

MyselfApi &MyselfScreenState::api()
{
    if (!m_api) {
        m_api = std::make_unique<MyselfApi>();
    }
    return *m_api;
}

QCoro::Task<> MyselfScreenState::start()
{
    QPointer<MyselfScreenState> self(this);
    const std::optional<QString> token = co_await api().load();
    if (!self || gone()) {
        co_return;
    }
    // Without a stored session the state stays signed out, and the screen starts on the form.
    if (token) {
        co_await loadInsights(true);
        if (!self || gone()) {
            co_return;
        }
    }
    m_started = true;
    setReady();
}

QCoro::Task<> MyselfScreenState::loadInsights(bool quiet)
{
    QPointer<MyselfScreenState> self(this);
    try {
        QJsonObject reply = co_await api().me(m_days);
        if (!self || gone()) {
            co_return;
        }
        m_data = std::move(reply);
        m_signedIn = true;
        m_error.clear();
    } catch (const MyselfError &error) {
        if (!self || gone()) {
            co_return;
        }
        // quiet drops the refusal message, so an expired stored session at start shows the form
        // without an error.
        if (refusesSession(error.statusCode)) {
            m_signedIn = false;
            m_data.reset();
            if (!quiet) {
                m_error = error.message;
            }
        } else {
            // m_data and m_signedIn are left as they were, so the last insights stay on show with
            // the error.
            m_error = error.message;
        }
    }
    emit changed();
}

QCoro::Task<> MyselfScreenState::signIn(QString username, QString password, QString code)
{
    QPointer<MyselfScreenState> self(this);
    m_busy = true;
    m_error.clear();
    emit changed();
    SignInResult result;
    if (m_mfaToken) {
        result = co_await api().mfa(*m_mfaToken, code.trimmed());
    } else {
        result = co_await api().signIn(username.trimmed(), password);
    }
    if (!self || gone()) {
        co_return;
    }
    // An empty result means the step succeeded. A result starting with "mfa:" carries the two-step
    // token after those four characters, so "mfa:abc" stores "abc". Any other text is the refusal
    // message.
    if (!result) {
        m_mfaToken.reset();
        emit credentialsUsed();
        co_await loadInsights(false);
        if (!self || gone()) {
            co_return;
        }
    } else if (result->startsWith(QStringLiteral("mfa:"))) {
        m_mfaToken = result->mid(4);
    } else {
        m_error = *result;
    }
    m_busy = false;
    emit changed();
}

QCoro::Task<> MyselfScreenState::chooseDays(int days)
{
    m_days = days;
    emit changed();
    co_await loadInsights(false);
}

QCoro::Task<> MyselfScreenState::act(QString key, QString action)
{
    QPointer<MyselfScreenState> self(this);
    // The success text is chosen first and replaced by the server's message on failure; the new
    // read follows either way.
    QString text = action == QLatin1String("hide") ? QStringLiteral("Hidden for 7 days")
                                                   : QStringLiteral("Marked done");
    try {
        co_await api().act(key, action, m_days);
    } catch (const MyselfError &error) {
        text = error.message;
    }
    if (!self || gone()) {
        co_return;
    }
    emit note(text);
    co_await loadInsights(false);
}

QCoro::Task<> MyselfScreenState::signOut()
{
    QPointer<MyselfScreenState> self(this);
    co_await api().signOut();
    if (!self || gone()) {
        co_return;
    }
    m_signedIn = false;
    m_data.reset();
    m_error.clear(); // it was the ended session's
    emit changed();
}

QCoro::Task<> MyselfScreenState::load()
{
    QPointer<MyselfScreenState> self(this);
    // When signed out, a reload reads nothing and only ends the Loading status.
    if (m_signedIn) {
        co_await loadInsights(false);
        if (!self || gone()) {
            co_return;
        }
    }
    setReady();
}
