/*
 * Holds elder mode's data: text scale, city, the family list and the day's panchang. It also runs
 * read-aloud and the breathing timer. load() reads the stored values, marks the state ready, then
 * fetches the panchang and the city list without blocking on each other. Each choose/add/remove
 * call updates a field, emits `changed` for the screen to redraw, and saves all three stored
 * values. Network replies are guarded by a QPointer and, for the panchang, by the city they were
 * asked for. Read-aloud and breathing each use a token or timer so Stop, a restart or destruction
 * cuts them off.
 */
#include "pages/elder/screen_state.h"

#include "platform/config.h"
#include "platform/fetch.h"
#include "platform/i18n.h"
#include "platform/pref_keys.h"
#include "platform/preferences.h"
#include "platform/readable_text.h"
#include "platform/reply_reader.h"
#include "platform/services.h"
#include "platform/speech.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QRegularExpression>
#include <cmath>
#include <exception>

namespace {

const QString kDefaultCity = QStringLiteral("Delhi");
// The chat service's public click-to-chat address; the number follows it.
const QString kChatAddress = QStringLiteral("https://wa.me/");
// Server texts are short names; anything longer is cut before it reaches a label.
constexpr qsizetype kCityChars = 60;
constexpr qsizetype kPanchangChars = 80;
// Upper bounds on what the server may make us keep: city names kept, and bytes read for each reply
// body.
constexpr qsizetype kMaxCities = 500;
constexpr qint64 kCitiesBodyBytes = 256 * 1024;
constexpr qint64 kPanchangBodyBytes = 32 * 1024;
constexpr std::chrono::seconds kRequestTimeout{20};

// The weekday names the server sends, translated when they are one of ours.
const QStringList &weekdays()
{
    static const QStringList names = {
        QStringLiteral("Sunday"),    QStringLiteral("Monday"),   QStringLiteral("Tuesday"),
        QStringLiteral("Wednesday"), QStringLiteral("Thursday"), QStringLiteral("Friday"),
        QStringLiteral("Saturday"),
    };
    return names;
}

// Matches case-insensitively, so "monday" becomes the translation of "Monday". A weekday name not
// in the list is shown as the server sent it.
QString shownWeekday(const QString &vara)
{
    for (const QString &name : weekdays()) {
        if (name.compare(vara, Qt::CaseInsensitive) == 0) {
            return t(name);
        }
    }
    return vara;
}

// A text member of a server object made fit to show; "" when missing or not a text.
QString serverText(const QJsonObject &object, const QString &key, qsizetype maxChars)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? readableText(value.toString(), maxChars).trimmed() : QString();
}

// A reply object, whatever the status: the body is read as JSON even with a refused status.
std::optional<QJsonObject> replyObject(const fetch::Result &result)
{
    // Only successful replies and replies with an HTTP error status are read. Any other outcome
    // gives no object.
    const bool read =
        result.outcome == fetch::Outcome::Ok || result.outcome == fetch::Outcome::HttpStatus;
    if (!read || !result.json.isObject()) {
        return std::nullopt;
    }
    return result.json.toObject();
}

fetch::Request elderRequest(const QString &pathAndQuery, qint64 maxBytes)
{
    fetch::Request request;
    request.url = QUrl(platformBaseUrl() + pathAndQuery);
    request.timeout = kRequestTimeout;
    request.maxBodyBytes = maxBytes;
    request.expect = fetch::Expect::Object;
    request.anySuccess = true;
    return request;
}

// Writes the list as a compact JSON array of {name, relation, phone} objects. This is the stored
// form that parsePeople() reads back.
QString personJson(const QList<ElderPerson> &people)
{
    QJsonArray list;
    for (const ElderPerson &person : people) {
        list.append(QJsonObject{{QStringLiteral("name"), person.name},
                                {QStringLiteral("relation"), person.relation},
                                {QStringLiteral("phone"), person.phone}});
    }
    return QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
}

} // namespace

ElderScreenState::ElderScreenState(QObject *parent)
    : PageState(parent), m_city(kDefaultCity), m_cities({kDefaultCity})
{
    // Single-shot: each phase is timed on its own, and phaseEnded() starts the next one.
    m_breathTimer.setSingleShot(true);
    connect(&m_breathTimer, &QTimer::timeout, this, &ElderScreenState::phaseEnded);
}

ElderScreenState::~ElderScreenState()
{
    m_breathTimer.stop();
    // Bumping the reading token ends a say() loop still awaiting, before it speaks its next text.
    ++m_reading;
    if (Speech *speech = services::speech()) {
        speech->stop();
    }
}

const QList<ElderTileEntry> &ElderScreenState::tiles()
{
    using A = ElderTileEntry::Action;
    static const QList<ElderTileEntry> list = {
        {QStringLiteral("🆘"), QStringLiteral("Help"), A::HelpCard, {}, true},
        {QStringLiteral("📞"), QStringLiteral("Call family"), A::FamilyCard, {}, false},
        {QStringLiteral("💊"), QStringLiteral("Medicines today"), A::WebPage,
         QStringLiteral("/elder-mode#meds"), false},
        {QStringLiteral("📿"), QStringLiteral("Daily sadhana"), A::WebPage,
         QStringLiteral("/lms/spirituality/karma"), false},
        {QStringLiteral("🎵"), QStringLiteral("Bhajans and satsang"), A::WebPage,
         QStringLiteral("/videos?category=Devotional"), false},
        {QStringLiteral("🌬️"), QStringLiteral("Breathe with me"), A::BreathCard, {}, false},
        {QStringLiteral("🛕"), QStringLiteral("Tirthatan (pilgrimage)"), A::WebPage,
         QStringLiteral("/lms/tirthatan/plan"), false},
        {QStringLiteral("🩺"), QStringLiteral("My health"), A::WebPage,
         QStringLiteral("/lms/health/records"), false},
        {QStringLiteral("📖"), QStringLiteral("Dada-Dadi ki Pathshala"), A::WebPage,
         QStringLiteral("/pathshala"), false},
        {QStringLiteral("🕉️"), QStringLiteral("My Ashtaang Yog plan"), A::WebPage,
         QStringLiteral("/lms/ashtaang/today"), false},
    };
    return list;
}

const QList<QPair<QString, double>> &ElderScreenState::textSizes()
{
    static const QList<QPair<QString, double>> sizes = {
        {QStringLiteral("A"), 1.15}, {QStringLiteral("A+"), 1.4}, {QStringLiteral("A++"), 1.7}};
    return sizes;
}

// "en" gives "en-IN" and "ne" gives "ne-NP". Any other code gets "-IN" appended, so "hi" gives
// "hi-IN".
QString ElderScreenState::speechLanguage(const QString &appCode)
{
    if (appCode == u"en") {
        return QStringLiteral("en-IN");
    }
    if (appCode == u"ne") {
        return QStringLiteral("ne-NP");
    }
    return appCode + QStringLiteral("-IN");
}

QString ElderScreenState::digitsOf(const QString &text)
{
    static const QRegularExpression notDigit(QStringLiteral("\\D"));
    // Removes every non-digit, so "+91 98-765" becomes "9198765".
    return QString(text).remove(notDigit);
}

QString ElderScreenState::wa(const QString &digits)
{
    // Exactly ten digits are prefixed with "91": "9876543210" becomes "919876543210". Any other
    // length is returned unchanged.
    return digits.size() == 10 ? QStringLiteral("91") + digits : digits;
}

QString ElderScreenState::formValue(const QString &text)
{
    // Percent-encodes the text, then turns encoded spaces into '+' for a form-style query, so "a
    // b&c" becomes "a+b%26c".
    return QString::fromLatin1(QUrl::toPercentEncoding(text).replace("%20", "+"));
}

QUrl ElderScreenState::callUrl(const ElderPerson &person)
{
    // Only the digits reach the "tel:" link, whatever was typed.
    return QUrl(QStringLiteral("tel:") + digitsOf(person.phone));
}

QUrl ElderScreenState::emergencyUrl()
{
    return QUrl(QStringLiteral("tel:112"));
}

QUrl ElderScreenState::helpMessageUrl(const ElderPerson &person)
{
    const QString message =
        QStringLiteral("🆘 ") + t(QStringLiteral("I need help. Please call me."));
    return QUrl(kChatAddress + wa(digitsOf(person.phone)) + QStringLiteral("?text=") +
                formValue(message));
}

QUrl ElderScreenState::tileUrl(const ElderTileEntry &tile)
{
    return QUrl(platformBaseUrl() + tile.path);
}

QList<ElderPerson> ElderScreenState::parsePeople(const QString &json)
{
    const std::optional<QJsonValue> value = reply::parseJson(json);
    // Text that does not parse, or is not an array, gives an empty list.
    if (!value || !value->isArray()) {
        return {};
    }
    QList<ElderPerson> people;
    for (const QJsonValue &element : value->toArray()) {
        // One bad element rejects the whole list: a non-object, or any member that is not a
        // string. A missing member reads as "".
        if (!element.isObject()) {
            return {};
        }
        const QJsonObject object = element.toObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            if (!it.value().isString()) {
                return {};
            }
        }
        // The file is outside input too: only digits ever reach a "tel:" link.
        people.append({object.value(QStringLiteral("name")).toString(),
                       object.value(QStringLiteral("relation")).toString(),
                       digitsOf(object.value(QStringLiteral("phone")).toString())});
    }
    return people;
}

QCoro::Task<> ElderScreenState::load()
{
    const PreferencesStore &prefs = services::prefs();
    // A scale outside the screen's sizes (a hand-edited file) would make it unusable.
    const double scale = prefs.real(prefkeys::elderScale).value_or(kDefaultScale);
    // NaN, infinity and values outside 1.0–2.0 fall back to the default scale.
    m_scale = std::isfinite(scale) && scale >= 1.0 && scale <= 2.0 ? scale : kDefaultScale;
    const QString city =
        readableText(prefs.text(prefkeys::elderCity).value_or(kDefaultCity), kCityChars).trimmed();
    // A stored city that is blank after trimming, or after readableText, falls back to the default
    // city.
    m_city = city.isEmpty() ? kDefaultCity : city;
    const std::optional<QString> people = prefs.text(prefkeys::elderPeople);
    m_people = people ? parsePeople(*people) : QList<ElderPerson>();
    // Marked ready before any network request, so the stored values show at once.
    setReady();

    panchang(); // not awaited: the city list does not wait for it
    co_await fetchCities();
}

QCoro::Task<> ElderScreenState::fetchCities()
{
    QPointer<ElderScreenState> self(this);
    const fetch::Result result =
        co_await fetch::send(elderRequest(QStringLiteral("/api/v1/astro/meta"), kCitiesBodyBytes));
    if (!self) {
        co_return;
    }
    const std::optional<QJsonObject> object = replyObject(result);
    if (!object) {
        co_return;
    }
    QStringList cities;
    // Names are trimmed and length-capped. Empty names and repeats are skipped, and at most
    // kMaxCities are kept.
    for (const QJsonValue &value : reply::listOrEmpty(object->value(QStringLiteral("cities")))) {
        const QString name =
            value.isString() ? readableText(value.toString(), kCityChars).trimmed() : QString();
        if (!name.isEmpty() && !cities.contains(name) && cities.size() < kMaxCities) {
            cities.append(name);
        }
    }
    // An empty or unusable list keeps the current one, which is at least the default city.
    if (cities.isEmpty()) {
        co_return;
    }
    m_cities = cities;
    emit changed();
}

QCoro::Task<> ElderScreenState::panchang()
{
    QPointer<ElderScreenState> self(this);
    // The city is captured before the request so the reply can be checked against the city chosen
    // when it arrives.
    const QString city = m_city;
    const fetch::Result result = co_await fetch::send(elderRequest(
        QStringLiteral("/api/v1/astro/panchang?city=") + formValue(city), kPanchangBodyBytes));
    // A reply for a city chosen before the current one would show under the wrong name.
    if (!self || city != m_city) {
        co_return;
    }
    const std::optional<QJsonObject> object = replyObject(result);
    if (!object) {
        co_return; // the panchang shown before stays
    }
    const QJsonValue p = object->value(QStringLiteral("p"));
    if (!p.isObject()) {
        // A reply without a "p" object clears the panchang, so both lines render empty and
        // render() hides them.
        m_panchang.reset();
    } else {
        const QJsonObject info = p.toObject();
        QJsonObject kept;
        // Only these five fields are kept, each cleaned and capped. A missing one is stored as "".
        for (const char *key : {"vara", "tithi", "nakshatra", "sunrise", "sunset"}) {
            const QString name = QString::fromLatin1(key);
            kept.insert(name, serverText(info, name, kPanchangChars));
        }
        m_panchang = kept;
    }
    emit changed();
}

QString ElderScreenState::panchangLine() const
{
    if (!m_panchang) {
        return {};
    }
    const QJsonObject &p = *m_panchang;
    // Builds, for example, "Monday · tithi · Nakshatra: name". Missing fields leave their slots
    // empty but keep the separators.
    return shownWeekday(p.value(QStringLiteral("vara")).toString()) + QStringLiteral(" · ") +
           p.value(QStringLiteral("tithi")).toString() + QStringLiteral(" · ") +
           t(QStringLiteral("Nakshatra")) + QStringLiteral(": ") +
           p.value(QStringLiteral("nakshatra")).toString();
}

QString ElderScreenState::sunLine() const
{
    if (!m_panchang) {
        return {};
    }
    const QJsonObject &p = *m_panchang;
    return t(QStringLiteral("Sunrise")) + QLatin1Char(' ') +
           p.value(QStringLiteral("sunrise")).toString() + QStringLiteral(" · ") +
           t(QStringLiteral("Sunset")) + QLatin1Char(' ') +
           p.value(QStringLiteral("sunset")).toString();
}

// Writes all three stored values on each call, not only the one that changed.
void ElderScreenState::save() const
{
    PreferencesStore &prefs = services::prefs();
    prefs.setReal(prefkeys::elderScale, m_scale);
    prefs.setText(prefkeys::elderCity, m_city);
    prefs.setText(prefkeys::elderPeople, personJson(m_people));
}

void ElderScreenState::chooseCity(const QString &city)
{
    const QString chosen = city.trimmed();
    if (chosen.isEmpty()) {
        return;
    }
    // Emits first so the screen shows the new city, then saves, then asks for that city's
    // panchang. Any older reply still in flight is then dropped by the city check in panchang().
    m_city = chosen;
    emit changed();
    save();
    panchang();
}

void ElderScreenState::chooseScale(double scale)
{
    // No range check here: the value comes from the chips' own factors. load() checks stored
    // values.
    m_scale = scale;
    emit changed();
    save();
}

bool ElderScreenState::addPerson(const QString &name, const QString &relation, const QString &phone)
{
    const QString digits = digitsOf(phone);
    const QString trimmed = name.trimmed();
    // The phone must have 8 to 15 digits once non-digits are removed. "98765 43210" (10 digits)
    // passes; "12345" fails, and so does a blank name.
    if (trimmed.isEmpty() || digits.size() < 8 || digits.size() > 15) {
        return false;
    }
    m_people.append({trimmed, relation.trimmed(), digits});
    emit changed();
    save();
    return true;
}

void ElderScreenState::removePerson(int index)
{
    // An out-of-range index is ignored without emitting or saving.
    if (index < 0 || index >= m_people.size()) {
        return;
    }
    m_people.removeAt(index);
    emit changed();
    save();
}

QStringList ElderScreenState::readAloudTexts() const
{
    // The reading order is the greeting, then the panchang and sun lines when present, then every
    // tile label, all translated.
    QStringList texts = {t(QStringLiteral("Namaste")) + QLatin1Char('.')};
    for (const QString &line : {panchangLine(), sunLine()}) {
        if (!line.isEmpty()) {
            texts.append(line);
        }
    }
    for (const ElderTileEntry &tile : tiles()) {
        texts.append(t(tile.label));
    }
    return texts;
}

QCoro::Task<> ElderScreenState::say()
{
    Speech *speech = services::speech();
    if (!speech) {
        co_return;
    }
    QPointer<ElderScreenState> self(this);
    // A newer reading, Stop or the screen closing ends this one before its next text.
    const quint64 reading = ++m_reading;
    const QStringList texts = readAloudTexts();
    try {
        // Stops any earlier speech before setting language and rate and starting this reading.
        speech->stop();
        speech->setLanguage(speechLanguage(appLang().value()));
        speech->setRate(kSpeechRate);
        for (const QString &text : texts) {
            // Checked after each await: the object may be gone, or a newer reading or Stop may
            // have taken over.
            if (!self || m_reading != reading) {
                co_return;
            }
            // Each speak completes only when its sentence has been spoken.
            co_await speech->speak(text);
        }
    } catch (const std::exception &) {
        // A voice without the language, or any other failure of the voice: silently done.
    }
}

void ElderScreenState::stopSpeaking()
{
    ++m_reading;
    if (Speech *speech = services::speech()) {
        speech->stop();
    }
}

void ElderScreenState::startBreath()
{
    m_breathTimer.stop();
    m_breathLeftMs = -1;
    m_breathing = true;
    // stopBreath() leaves m_inhale false, so a fresh start flips it to true and begins with
    // breathing in.
    m_inhale = !m_inhale;
    emit changed();
    startPhaseTimer();
}

void ElderScreenState::phaseEnded()
{
    // A timeout that arrives after Stop is ignored.
    if (!m_breathing) {
        return;
    }
    m_inhale = !m_inhale;
    emit changed();
    startPhaseTimer();
}

void ElderScreenState::stopBreath()
{
    m_breathTimer.stop();
    m_breathLeftMs = -1;
    m_inhale = false;
    m_breathing = false;
    emit changed();
}

void ElderScreenState::setBreathPaused(bool paused)
{
    if (paused && m_breathTimer.isActive()) {
        // Keeps the time left in the phase, for example 1200 ms, so resuming finishes that phase
        // rather than restarting it. -1 means nothing is saved.
        m_breathLeftMs = qMax(0, m_breathTimer.remainingTime());
        m_breathTimer.stop();
    } else if (!paused && m_breathing && m_breathLeftMs >= 0) {
        m_breathTimer.start(m_breathLeftMs);
        m_breathLeftMs = -1;
    }
}

void ElderScreenState::startPhaseTimer()
{
    m_breathTimer.start(m_inhale ? kInhaleMs : kExhaleMs);
}

QString ElderScreenState::breathLabel() const
{
    // Returns the English words; the same strings serve as keys elsewhere in this code for t().
    if (!m_breathing) {
        return QStringLiteral("Ready");
    }
    return m_inhale ? QStringLiteral("Breathe in") : QStringLiteral("Breathe out");
}
