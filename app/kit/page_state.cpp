#include "kit/page_state.h"

#include <QPointer>

PageState::PageState(QObject *parent) : QObject(parent) {}

PageState::~PageState() = default;

void PageState::reload()
{
    if (m_reading) {
        return;
    }
    m_reading = true;
    setLoading();
    runLoad(); // not awaited: it runs on and ends the read itself
}

QCoro::Task<> PageState::runLoad()
{
    QPointer<PageState> self(this);
    bool threw = false;
    try {
        co_await load();
    } catch (...) {
        threw = true;
    }
    if (!self) {
        co_return;
    }
    m_reading = false;
    if (threw || m_status == PageStatus::Loading) {
        // A spinner that never ends helps no one; an error view offers "Try again".
        setFailed(genericError());
    }
}

QCoro::Task<> PageState::load()
{
    setReady();
    co_return;
}

void PageState::setLoading()
{
    setStatus(PageStatus::Loading, {});
}

void PageState::setFailed(const QString &englishText)
{
    setStatus(PageStatus::Failed, englishText.isEmpty() ? genericError() : englishText);
}

void PageState::setEmpty()
{
    setStatus(PageStatus::Empty, {});
}

void PageState::setReady()
{
    setStatus(PageStatus::Ready, {});
}

void PageState::setStatus(PageStatus status, const QString &errorText)
{
    m_status = status;
    m_errorText = errorText;
    emit changed();
}
