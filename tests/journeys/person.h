#pragma once

#include "program_run.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// A person in front of the real program: it starts the program with the hands library loaded
// (tests/journeys/hands.cpp) and asks it what is on screen, clicks and types. Every call waits
// for its answer; `waitFor` waits until what is looked for is shown.
class Person
{
public:
    static constexpr int kWaitMs = 30000;

    // The program runs with its user folders under `home`, with `environment` added.
    explicit Person(const QString &home, const QProcessEnvironment &environment = {});
    ~Person();

    // Starts `program` and waits until its hands are connected.
    bool start(const QString &program);
    // After the program started itself again (an update's restart): the new process's hands.
    bool reconnect(int timeoutMs = 120000);

    // The shown widgets that match `by` ({"name"}, {"text"}, {"contains"}, {"class"},
    // {"item"}, combined): each with its "id", "class", "name", "text", "accessible", "items".
    QJsonArray find(const QJsonObject &by);
    // The first match once one is shown; an empty object after kWaitMs.
    QJsonObject waitFor(const QJsonObject &by, int timeoutMs = kWaitMs);
    // Whether no match is shown any more within kWaitMs.
    bool waitUntilGone(const QJsonObject &by, int timeoutMs = kWaitMs);

    // A click on the centre of the first match (or of its row `item`), once shown.
    bool click(const QJsonObject &by, const QString &item = {});
    // Typed into whatever has the keyboard's focus.
    bool type(const QString &text);
    // One key with its modifiers ("Return", "Ctrl+A").
    bool press(const QString &keys);
    // The addresses the program opened (in the browser, dialler or mail program).
    QStringList opened();
    // A picture of the program's window.
    bool grab(const QString &file);

    ProgramRun &run() { return m_run; }
    // Why the last call failed, with what was on screen then and the program's own lines.
    QString failure();

private:
    QJsonObject ask(QJsonObject request);

    ProgramRun m_run;
    QLocalServer m_server;
    QPointer<QLocalSocket> m_hands;
    int m_seq = 0;
    QString m_failure;
};
