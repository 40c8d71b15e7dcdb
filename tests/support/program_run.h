#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

// One run of the real program with its own user folders (under `home`) and the start-up
// milestones switched on, headless.
class ProgramRun
{
public:
    static constexpr int kStartTimeoutMs = 60000;

    explicit ProgramRun(const QString &home);
    ~ProgramRun();

    void start(const QString &program, const QStringList &arguments = {});
    // Waits until a standard-error line starts with `prefix`.
    bool waitForLine(const QString &prefix, int timeoutMs = kStartTimeoutMs);
    bool finish(int timeoutMs = kStartTimeoutMs);
    // Ends the program from outside as the system would: the signal on Linux, the close
    // message on Windows.
    void signal(int number);
    // The milestones in the order they came ("frame", "shown", ...).
    QStringList milestones() const;
    // Everything on standard error that is not a milestone.
    QStringList otherLines() const;
    QProcess &process() { return m_process; }
    // Takes in what the program wrote so far: a long run must not fill its pipe.
    void collect();

private:
    bool hasLine(const QString &prefix) const;

    QString m_home;
    QProcess m_process;
    QByteArray m_pending;
    QStringList m_lines;
};
