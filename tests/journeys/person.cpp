/*
 * Drives the program under test from outside. The constructor prepares the program's environment
 * so that a preloaded hands library connects back over a local socket. start or reconnect then
 * accepts that connection, and ask sends one JSON line per request and blocks until one reply line
 * comes back. find, waitFor, waitUntilGone, click, type, press, opened and grab are all built on
 * ask. A failing call leaves its reason in m_failure, which failure() returns after logging the
 * visible widgets and the program's own lines.
 */
#include "person.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QJsonDocument>
#include <QThread>

Person::Person(const QString &home, const QProcessEnvironment &environment) : m_run(home)
{
    // Starts from the environment the run's process already has and adds the caller's variables;
    // anything inserted below overrides them.
    QProcessEnvironment env = m_run.process().processEnvironment();
    env.insert(environment);
    // Downloads and the program's other temporary files stay in this run's folder.
    QDir(home).mkpath(QStringLiteral("tmp"));
    env.insert(QStringLiteral("TMPDIR"), home + QStringLiteral("/tmp"));
    // Preloads the hands library into the program, which then reaches this test through the socket
    // named below.
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(JOURNEY_HANDS_PATH));
    // A sanitized program checks that its runtime comes first among the loaded libraries.
    env.insert(QStringLiteral("ASAN_OPTIONS"), env.value(QStringLiteral("ASAN_OPTIONS")) +
                                                   QStringLiteral(":verify_asan_link_order=0"));
    // The server must be listening before start(), or the program's hands would find no socket to
    // connect to.
    const QString socket = home + QStringLiteral("/hands.sock");
    env.insert(QStringLiteral("NUVORA_JOURNEY_SOCKET"), socket);
    m_run.process().setProcessEnvironment(env);
    m_server.listen(socket);
}

Person::~Person()
{
    // The program quits when its hands lose the test; the runner kills what is left.
    delete m_hands;
    // Waits up to 10 s for the run to end once the hands' connection is gone.
    m_run.finish(10000);
}

bool Person::start(const QString &program)
{
    m_run.start(program);
    return reconnect(ProgramRun::kStartTimeoutMs);
}

bool Person::reconnect(int timeoutMs)
{
    // QPointer nulls itself on delete, so after a timed-out wait m_hands stays null and later asks
    // report the program gone.
    delete m_hands;
    if (!m_server.waitForNewConnection(timeoutMs)) {
        m_failure = QStringLiteral("the program's hands did not connect");
        return false;
    }
    m_hands = m_server.nextPendingConnection();
    return true;
}

QJsonObject Person::ask(QJsonObject request)
{
    if (!m_hands || m_hands->state() != QLocalSocket::ConnectedState) {
        m_failure = QStringLiteral("the program is gone");
        return {};
    }
    // Each request gets the next number, starting at 1 for the first ask.
    request.insert("seq", ++m_seq);
    m_hands->write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
    m_hands->flush();
    // Waits at most kWaitMs (30 s) in 100 ms slices, about 300 rounds, calling m_run.collect()
    // between them; a lost connection ends the wait early.
    const QDeadlineTimer deadline(kWaitMs);
    while (!m_hands->canReadLine()) {
        if (deadline.hasExpired() || m_hands->state() != QLocalSocket::ConnectedState) {
            m_failure = QStringLiteral("no answer to %1")
                            .arg(QString::fromUtf8(QJsonDocument(request).toJson()));
            return {};
        }
        m_hands->waitForReadyRead(100);
        m_run.collect();
    }
    // One reply line per request; a reply without "ok" true records its "error" but is still
    // returned.
    const QJsonObject reply = QJsonDocument::fromJson(m_hands->readLine()).object();
    if (!reply.value("ok").toBool()) {
        m_failure = reply.value("error").toString();
    }
    return reply;
}

QJsonArray Person::find(const QJsonObject &by)
{
    return ask({{"do", "find"}, {"by", by}}).value("found").toArray();
}

QJsonObject Person::waitFor(const QJsonObject &by, int timeoutMs)
{
    // The do-while runs find at least once, so timeoutMs 0 means a single look without waiting.
    const QDeadlineTimer deadline(timeoutMs);
    do {
        const QJsonArray found = find(by);
        if (!found.isEmpty()) {
            return found.first().toObject();
        }
        // A lost connection leaves nothing to poll, so the failure is reported at once.
        if (!m_hands) {
            break;
        }
        QThread::msleep(50);
    } while (!deadline.hasExpired());
    m_failure = QStringLiteral("not shown: %1")
                    .arg(QString::fromUtf8(QJsonDocument(by).toJson(QJsonDocument::Compact)));
    return {};
}

bool Person::waitUntilGone(const QJsonObject &by, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    do {
        if (find(by).isEmpty()) {
            return true;
        }
        QThread::msleep(50);
    } while (!deadline.hasExpired());
    m_failure = QStringLiteral("still shown: %1")
                    .arg(QString::fromUtf8(QJsonDocument(by).toJson(QJsonDocument::Compact)));
    return false;
}

bool Person::click(const QJsonObject &by, const QString &item)
{
    // The person scrolls to what they mean to click.
    QJsonObject reachable = by;
    // "anywhere" also matches widgets scrolled out of view.
    reachable.insert("anywhere", true);
    const QJsonObject target = waitFor(reachable);
    if (target.isEmpty()) {
        return false;
    }
    QJsonObject request{{"do", "click"}, {"id", target.value("id")}};
    // The default {} is a null string, so no row is sent; an empty but non-null string would still
    // be sent as "item".
    if (!item.isNull()) {
        request.insert("item", item);
    }
    return ask(request).value("ok").toBool();
}

bool Person::type(const QString &text)
{
    return ask({{"do", "keys"}, {"text", text}}).value("ok").toBool();
}

bool Person::press(const QString &keys)
{
    return ask({{"do", "key"}, {"text", keys}}).value("ok").toBool();
}

QStringList Person::opened()
{
    QStringList addresses;
    for (const QJsonValue &address : ask({{"do", "opened"}}).value("opened").toArray()) {
        addresses.append(address.toString());
    }
    return addresses;
}

bool Person::grab(const QString &file)
{
    return ask({{"do", "grab"}, {"file", file}}).value("ok").toBool();
}

QString Person::failure()
{
    QString screen;
    // Kept first, because the find below would overwrite m_failure with its own outcome.
    const QString why = m_failure;
    for (const QJsonValue &value : find({})) {
        const QJsonObject widget = value.toObject();
        const QString text = widget.value("text").toString().left(50);
        // Qt's internal "qt_" widgets, and widgets with neither name nor text, are left out; text
        // is cut to 50 characters.
        if (!widget.value("name").toString().startsWith(QStringLiteral("qt_")) &&
            (!widget.value("name").toString().isEmpty() || !text.isEmpty())) {
            screen +=
                QStringLiteral("\n  %1 '%2' '%3' %4")
                    .arg(widget.value("class").toString(), widget.value("name").toString(), text,
                         QJsonDocument(widget.value("items").toArray())
                             .toJson(QJsonDocument::Compact));
        }
    }
    m_run.collect();
    // Whole, where the failure message would be cut short.
    qWarning().noquote() << "on screen:" << screen
                         << "\nprogram:" << m_run.otherLines().join(u'\n');
    return why;
}
