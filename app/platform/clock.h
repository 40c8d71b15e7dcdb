#pragma once

#include <QDate>
#include <QDateTime>

// The wall clock, replaceable in tests.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const { return QDateTime::currentDateTimeUtc(); }
};

// A clock that says what the test tells it.
class FixedClock final : public Clock
{
public:
    explicit FixedClock(QDateTime at) : m_at(std::move(at)) {}
    QDateTime now() const override { return m_at; }
    void set(QDateTime at) { m_at = std::move(at); }
    void advance(qint64 seconds) { m_at = m_at.addSecs(seconds); }

private:
    QDateTime m_at;
};

// The family's dates are Indian Standard Time (UTC+05:30), wherever the computer is.
QDateTime toIndiaTime(const QDateTime &at);
QDate todayInIndia(const QDateTime &now);
