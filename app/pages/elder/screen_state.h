#pragma once

#include "kit/page_state.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <optional>

// One person on the family list: the name and relation as typed (trimmed) and the phone
// number reduced to its digits.
struct ElderPerson
{
    QString name;
    QString relation;
    QString phone;

    friend bool operator==(const ElderPerson &, const ElderPerson &) = default;
};

// One of the big tiles: its emoji, its English label and what it does.
struct ElderTileEntry
{
    enum class Action { HelpCard, FamilyCard, BreathCard, WebPage };
    QString emoji;
    QString label; // English, through t
    Action action;
    QString path; // under the platform's address, for web pages
    bool strong;  // the red "Help" tile
};

// What elder mode shows and does: the text size, the city and its panchang, the family list,
// reading aloud and the breathing exercise. The three settings are kept on the device and
// written together on every change.
class ElderScreenState final : public PageState
{
    Q_OBJECT
public:
    explicit ElderScreenState(QObject *parent = nullptr);
    ~ElderScreenState() override; // stops the speech and the breathing

    static constexpr double kDefaultScale = 1.4;
    static constexpr int kMaxPeople = 6; // the add button goes away at this many
    static constexpr int kInhaleMs = 4000;
    static constexpr int kExhaleMs = 6000;
    static constexpr int kInhaleSize = 170;
    static constexpr int kExhaleSize = 100;
    // Reading aloud a little slower than the voice's normal pace (0.5) for older listeners.
    static constexpr double kSpeechRate = 0.42;

    double scale() const { return m_scale; }
    QString city() const { return m_city; }
    const QStringList &cities() const { return m_cities; }
    const QList<ElderPerson> &people() const { return m_people; }
    const std::optional<QJsonObject> &panchangInfo() const { return m_panchang; }
    bool canAddPerson() const { return m_people.size() < kMaxPeople; }

    // The panchang lines as shown (translated); empty without a panchang.
    QString panchangLine() const;
    QString sunLine() const;

    void chooseCity(const QString &city);
    void chooseScale(double scale);
    // Adds a person when the trimmed name is not empty and the phone holds 8 to 15 digits;
    // false (nothing added) otherwise.
    bool addPerson(const QString &name, const QString &relation, const QString &phone);
    void removePerson(int index);

    // Writes all three settings from the current state.
    void save() const;

    // The panchang of the current city, applied while the state lives.
    QCoro::Task<> panchang();
    // The server's city list, applied when it is not empty.
    QCoro::Task<> fetchCities();

    // Reads the greeting, the panchang lines and the tile labels aloud, one after another.
    QCoro::Task<> say();
    // Stops the voice; the rest of a reading in progress is not read either.
    void stopSpeaking();
    // The texts say() reads, in order, translated.
    QStringList readAloudTexts() const;

    // Breathing: in-breath and out-breath phases alternate until stopped.
    void startBreath();
    void stopBreath();
    // Holds the phase where it is while nobody sees the circle, and goes on from there.
    void setBreathPaused(bool paused);
    // The end of the current phase (the phase timer's timeout).
    void phaseEnded();
    bool breathing() const { return m_breathing; }
    bool inhale() const { return m_inhale; }
    const QTimer &breathTimer() const { return m_breathTimer; }
    // The English label the circle carries now.
    QString breathLabel() const;
    int circleSize() const { return m_inhale ? kInhaleSize : kExhaleSize; }
    // How long the circle takes to reach circleSize().
    int circleMs() const { return m_inhale ? kInhaleMs : kExhaleMs; }

    // The ten tiles, in order.
    static const QList<ElderTileEntry> &tiles();
    // The three text sizes: label and factor.
    static const QList<QPair<QString, double>> &textSizes();
    // The speech language for an app language ("en" → "en-IN", "ne" → "ne-NP", "hi" → "hi-IN").
    static QString speechLanguage(const QString &appCode);
    // The digits of a typed number.
    static QString digitsOf(const QString &text);
    // The number in the international form the chat service wants: ten digits get India's "91".
    static QString wa(const QString &digits);
    static QUrl callUrl(const ElderPerson &person);
    static QUrl helpMessageUrl(const ElderPerson &person);
    static QUrl emergencyUrl();
    static QUrl tileUrl(const ElderTileEntry &tile);
    // UTF-8, percent-encoded, a blank as "+".
    static QString formValue(const QString &text);
    // The stored list, read leniently: anything unreadable gives an empty list.
    static QList<ElderPerson> parsePeople(const QString &json);

protected:
    QCoro::Task<> load() override;

private:
    void startPhaseTimer();

    double m_scale = kDefaultScale;
    QString m_city;
    QStringList m_cities;
    QList<ElderPerson> m_people;
    std::optional<QJsonObject> m_panchang;
    QTimer m_breathTimer;
    bool m_inhale = false;
    bool m_breathing = false;
    int m_breathLeftMs = -1; // what was left of the phase when it was paused
    quint64 m_reading = 0;   // the reading allowed to go on; any other stops before its next text
};
