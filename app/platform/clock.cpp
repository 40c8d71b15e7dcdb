/*
 * Converts instants to the fixed UTC+05:30 offset and reads the calendar date there.
 */
#include "platform/clock.h"

#include <QTimeZone>

QDateTime toIndiaTime(const QDateTime &at)
{
    return at.toTimeZone(QTimeZone(5 * 3600 + 30 * 60));
}

QDate todayInIndia(const QDateTime &now)
{
    return toIndiaTime(now).date();
}
