/*
 * Serves an astrology API from a fixed table of Indian cities: one route lists the city names, and
 * another looks a city up by name and answers with today's panchang for it. The panchang is
 * computed, not stored. The lunar day and mansion come from mean lunar motion measured from fixed
 * reference instants. Sunrise and sunset come from the sunrise equation using the city's latitude
 * and longitude. The moon values depend only on the current UTC instant, while the weekday and sun
 * times use the date as seen at the UTC+5:30 offset.
 */
#include "replies.h"
#include "routes.h"

#include <QDateTime>
#include <QHttpServer>
#include <QJsonArray>
#include <QTimeZone>
#include <QUrlQuery>

#include <cmath>
#include <numbers>

namespace {

// A city name paired with its coordinates in degrees, north and east positive, as the sun formula
// reads them.
struct City
{
    const char *name;
    double latitude;
    double longitude;
};

// A dozen cities across India; the panchang of each is worked out for today.
constexpr City kCities[] = {
    {"Delhi", 28.61, 77.21},     {"Mumbai", 19.08, 72.88},    {"Kolkata", 22.57, 88.36},
    {"Chennai", 13.08, 80.27},   {"Bengaluru", 12.97, 77.59}, {"Hyderabad", 17.39, 78.49},
    {"Ahmedabad", 23.02, 72.57}, {"Pune", 18.52, 73.86},      {"Jaipur", 26.91, 75.79},
    {"Varanasi", 25.32, 82.97},  {"Ujjain", 23.18, 75.78},    {"New Delhi", 28.61, 77.21},
};

// Names for tithi positions 0 to 13 within each fortnight; positions 14 and 29 get their own names
// in tithiAt, so index % 15 only reaches 0 to 13 here.
const char *const kTithis[] = {"Pratipada", "Dwitiya",  "Tritiya",    "Chaturthi",  "Panchami",
                               "Shashthi",  "Saptami",  "Ashtami",    "Navami",     "Dashami",
                               "Ekadashi",  "Dwadashi", "Trayodashi", "Chaturdashi"};

// In order from 0 degrees of sidereal longitude, each name covering 360 / 27 ≈ 13.33 degrees.
const char *const kNakshatras[] = {"Ashwini",
                                   "Bharani",
                                   "Krittika",
                                   "Rohini",
                                   "Mrigashira",
                                   "Ardra",
                                   "Punarvasu",
                                   "Pushya",
                                   "Ashlesha",
                                   "Magha",
                                   "Purva Phalguni",
                                   "Uttara Phalguni",
                                   "Hasta",
                                   "Chitra",
                                   "Swati",
                                   "Vishakha",
                                   "Anuradha",
                                   "Jyeshtha",
                                   "Mula",
                                   "Purva Ashadha",
                                   "Uttara Ashadha",
                                   "Shravana",
                                   "Dhanishta",
                                   "Shatabhisha",
                                   "Purva Bhadrapada",
                                   "Uttara Bhadrapada",
                                   "Revati"};

// Case-insensitive linear search; the first matching entry wins, and nullptr means the name is not
// in the table.
const City *findCity(const QString &name)
{
    for (const City &city : kCities) {
        if (name.compare(QLatin1String(city.name), Qt::CaseInsensitive) == 0) {
            return &city;
        }
    }
    return nullptr;
}

// The lunar day from the moon's age (mean synodic month from a known new moon).
QString tithiAt(const QDateTime &at)
{
    const QDateTime newMoon(QDate(2000, 1, 6), QTime(18, 14), Qt::UTC);
    const double days = newMoon.secsTo(at) / 86400.0;
    const double age = std::fmod(days, 29.530588853);
    // Each tithi spans a thirtieth of the month, about 0.984 days; an age of 15.0 days gives 15.0
    // / 0.984 ≈ 15.2, so index 15, which is Krishna Pratipada.
    const int index = int(age / (29.530588853 / 30)); // 0 … 29
    if (index == 14) {
        return QStringLiteral("Purnima");
    }
    if (index == 29) {
        return QStringLiteral("Amavasya");
    }
    // Indices below 15 fall in the waxing half and 15 and up in the waning half, where index % 15
    // restarts the names at Pratipada.
    const QString paksha = index < 15 ? QStringLiteral("Shukla") : QStringLiteral("Krishna");
    return paksha + QLatin1Char(' ') + QLatin1String(kTithis[index % 15]);
}

// The moon's mansion from its mean sidereal motion.
QString nakshatraAt(const QDateTime &at)
{
    const QDateTime epoch(QDate(2000, 1, 1), QTime(12, 0), Qt::UTC);
    const double days = epoch.secsTo(at) / 86400.0;
    // Mean longitude of the moon, less the ayanamsa, in degrees.
    const double longitude = std::fmod(218.316 + 13.176396 * days - 23.86 + 3600.0 * 10, 360.0);
    // At the epoch itself, 218.316 − 23.86 + 36000 = 36194.456 folds to 194.456 degrees, and
    // 194.456 / 13.33 ≈ 14.6 selects index 14, Swati; the added 36000 is a multiple of 360, so it
    // only keeps the value positive for instants up to about 2700 days before the epoch.
    return QLatin1String(kNakshatras[int(longitude / (360.0 / 27)) % 27]);
}

// Sunrise or sunset (local time in India) from the sunrise equation.
QString sunTime(const QDate &day, const City &city, bool rise)
{
    const double rad = std::numbers::pi / 180.0;
    const int n = day.dayOfYear();
    // Approximate solar declination in radians; near 21 December (n ≈ 355) the cosine argument
    // reaches 2π, giving about −23.44 degrees.
    const double declination = -23.44 * std::cos(2 * std::numbers::pi / 365 * (n + 10)) * rad;
    // Cosine of the hour angle at which the sun's centre is 0.833 degrees below the horizon, the
    // usual allowance for refraction and the sun's radius.
    const double cosHour =
        (std::sin(-0.833 * rad) - std::sin(city.latitude * rad) * std::sin(declination)) /
        (std::cos(city.latitude * rad) * std::cos(declination));
    // Clamping keeps acos defined where the sun never sets or never rises; the hour angle then
    // comes out as 180 or 0 degrees.
    const double hourAngle = std::acos(std::clamp(cosHour, -1.0, 1.0)) / rad;
    const double b = 2 * std::numbers::pi * (n - 81) / 364.0;
    const double equationOfTime = 9.87 * std::sin(2 * b) - 7.53 * std::cos(b) - 1.5 * std::sin(b);
    // Solar noon in minutes after UTC midnight, 4 minutes earlier per degree east; for Delhi 720 −
    // 4 × 77.21 ≈ 411 before the equation-of-time term.
    const double noonUtc = 720 - 4 * city.longitude - equationOfTime; // minutes
    // With an hour angle near 90 degrees, Delhi's sunrise is about 411 − 360 = 51 minutes UTC.
    const double minutesUtc = noonUtc + (rise ? -4 : 4) * hourAngle;
    // Adding 330 minutes shifts to UTC+5:30, so 51 becomes 381, printed as 06:21; the extra 1440
    // keeps the value non-negative before the modulo wraps it into one day.
    const int ist = (int(std::lround(minutesUtc)) + 330 + 1440) % 1440;
    return QStringLiteral("%1:%2")
        .arg(ist / 60, 2, 10, QLatin1Char('0'))
        .arg(ist % 60, 2, 10, QLatin1Char('0'));
}

QJsonObject panchangFor(const City &city, const QDateTime &now)
{
    // 19800 seconds is the fixed +5:30 offset; this date decides the weekday and the day of year
    // for the sun times, and from 18:30 UTC onward it is a day ahead of the UTC date.
    const QDateTime india = now.toTimeZone(QTimeZone(19800));
    const QDate day = india.date();
    return {
        {QStringLiteral("vara"), QLocale(QLocale::English).dayName(day.dayOfWeek())},
        {QStringLiteral("tithi"), tithiAt(now)},
        {QStringLiteral("nakshatra"), nakshatraAt(now)},
        {QStringLiteral("sunrise"), sunTime(day, city, true)},
        {QStringLiteral("sunset"), sunTime(day, city, false)},
    };
}

} // namespace

void addAstroRoutes(QHttpServer &server)
{
    server.route(QStringLiteral("/api/v1/astro/meta"), QHttpServerRequest::Method::Get, [] {
        QJsonArray cities;
        for (const City &city : kCities) {
            cities.append(QLatin1String(city.name));
        }
        return jsonReply({{QStringLiteral("cities"), cities}});
    });
    // An unknown city gets a reply without "p", as the real server answers a place it has
    // no data for.
    server.route(QStringLiteral("/api/v1/astro/panchang"), QHttpServerRequest::Method::Get,
                 [](const QHttpServerRequest &request) {
                     // QUrlQuery leaves '+' as a literal plus even when fully decoding, so the
                     // lookup below turns pluses into spaces and "New+Delhi" finds "New Delhi".
                     const QString name =
                         request.query().queryItemValue(QStringLiteral("city"), QUrl::FullyDecoded);
                     const City *city = findCity(QString(name).replace(u'+', u' '));
                     if (!city) {
                         // The city is echoed as received, with pluses and case unchanged.
                         return jsonReply({{QStringLiteral("city"), name}});
                     }
                     // A match answers with the table's spelling of the name, whatever case was
                     // asked.
                     return jsonReply({{QStringLiteral("city"), QLatin1String(city->name)},
                                       {QStringLiteral("p"),
                                        panchangFor(*city, QDateTime::currentDateTimeUtc())}});
                 });
}
