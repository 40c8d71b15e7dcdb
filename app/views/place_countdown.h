#pragma once

#include "kit/labels.h"

#include <QColor>
#include <QDateTime>
#include <QTimer>

// The time left until a placement's moment ("1d 2h 5m"), or its "after" text once the moment
// passed. Times are read in UTC+05:30; the clock comes from the clock service.
class Countdown final : public WrappedLabel
{
    Q_OBJECT
public:
    static constexpr int kRedrawMs = 30 * 1000;

    Countdown(QString until, QString after, const QColor &color, QWidget *parent = nullptr);

    // What the countdown shows at `now`.
    static QString textAt(const QString &until, const QString &after, const QDateTime &now);
    // The moment `until` names; invalid when it names none.
    static QDateTime target(const QString &until);

    // Recomputes the text from the clock (the timer calls it while on the screen).
    void refresh();
    const QTimer &timer() const { return m_timer; }

private:
    QString m_until;
    QString m_after;
    QTimer m_timer;
};
