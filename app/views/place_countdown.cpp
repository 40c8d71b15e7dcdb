/*
 * Turns a placement's "until" moment into a countdown label and keeps it current. target parses
 * the moment, textAt formats the time left against a given now, and refresh feeds textAt the clock
 * service's time. The timer redraws every kRedrawMs only while the OnScreenWatch reports the label
 * on the screen. Each return to the screen refreshes at once, so the text is never up to a whole
 * interval out of date.
 */
#include "views/place_countdown.h"

#include "kit/on_screen.h"
#include "platform/clock.h"
#include "platform/services.h"

#include <QTimeZone>

namespace {
// A fixed offset of 19,800 seconds east of UTC, with no daylight-saving rule.
const QTimeZone kIndia(5 * 3600 + 30 * 60);
} // namespace

Countdown::Countdown(QString until, QString after, const QColor &color, QWidget *parent)
    : WrappedLabel({}, parent), m_until(std::move(until)), m_after(std::move(after))
{
    QFont big = font();
    big.setPixelSize(24);
    big.setWeight(QFont::ExtraBold);
    setFont(big);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, color);
    setPalette(pal);
    setTextFormat(Qt::PlainText);
    m_timer.setInterval(kRedrawMs);
    connect(&m_timer, &QTimer::timeout, this, &Countdown::refresh);
    new OnScreenWatch(this, [this](bool onScreen) {
        if (onScreen) {
            refresh();
            m_timer.start();
        } else {
            m_timer.stop();
        }
    });
    // The first text is set at once, before any on-screen report arrives.
    refresh();
}

QDateTime Countdown::target(const QString &until)
{
    // Normally a minute in Indian time, "2026-03-01T18:30"; failing that, any ISO moment.
    QDateTime moment = QDateTime::fromString(until + QStringLiteral(":00+05:30"), Qt::ISODate);
    if (moment.isValid()) {
        return moment;
    }
    // Otherwise the string is read as it stands, so one carrying its own offset or Z keeps it.
    moment = QDateTime::fromString(until, Qt::ISODate);
    if (moment.isValid() && moment.timeSpec() == Qt::LocalTime) {
        // A moment without an offset means Indian time, wherever this computer is.
        moment = QDateTime(moment.date(), moment.time(), kIndia);
    }
    return moment;
}

QString Countdown::textAt(const QString &until, const QString &after, const QDateTime &now)
{
    const QDateTime moment = target(until);
    // An unparseable moment also shows the after text. At exactly the moment, the countdown still
    // shows "0h 0m".
    if (!moment.isValid() || moment < now) {
        return after;
    }
    // Worked example: 93,900 seconds left gives 1 day, 2 hours (7,500 / 3600) and 5 minutes (300 /
    // 60), so "1d 2h 5m". Seconds are dropped, so the last minute shows 0m.
    const qint64 left = now.secsTo(moment);
    const qint64 days = left / 86400;
    const qint64 hours = left % 86400 / 3600;
    const qint64 minutes = left % 3600 / 60;
    QString text = QStringLiteral("%1h %2m").arg(hours).arg(minutes);
    if (days > 0) {
        text.prepend(QStringLiteral("%1d ").arg(days));
    }
    return text;
}

void Countdown::refresh()
{
    setText(textAt(m_until, m_after, services::clock().now()));
}
