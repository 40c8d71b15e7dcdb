/*
 * Runs the real program as a child process with every user folder under `home`, headless and with
 * the start-up probe switched on, and gathers its standard error as lines. collect drains the pipe
 * into m_pending and moves each complete line into m_lines; waitForLine and finish call it, and
 * milestones and otherLines only read what it has gathered so far. Standard output is never read.
 */
#include "program_run.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <csignal>

ProgramRun::ProgramRun(const QString &home) : m_home(home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
#ifdef Q_OS_WIN
    // Real windows, for the close message that ends a program from outside.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("windows"));
    // Windows keeps the instance lock in the temporary folder.
    env.insert(QStringLiteral("TEMP"), home + QStringLiteral("/runtime"));
    env.insert(QStringLiteral("TMP"), home + QStringLiteral("/runtime"));
#else
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
#endif
    env.insert(QStringLiteral("SOLVANE_STARTUP_PROBE"), QStringLiteral("1"));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/runtime"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.*=false"));
    // The runtime folder gets owner-only permissions, as the XDG base directory rules ask of a
    // runtime directory.
    QDir(home).mkpath(QStringLiteral("runtime"));
    QFile::setPermissions(home + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    m_process.setProcessEnvironment(env);
}

ProgramRun::~ProgramRun()
{
    // Kills a child that is still running and waits up to 5 s, so a failed test does not leave the
    // program behind.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

void ProgramRun::start(const QString &program, const QStringList &arguments)
{
    m_process.start(program, arguments);
}

bool ProgramRun::waitForLine(const QString &prefix, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!hasLine(prefix)) {
        // One last collect after the child ended or time ran out still counts a line it wrote just
        // before that.
        if (m_process.state() == QProcess::NotRunning || timer.elapsed() > timeoutMs) {
            collect();
            return hasLine(prefix);
        }
        // The 100 ms cap checks the time limit and the process state at least that often even
        // while the child stays silent.
        m_process.waitForReadyRead(100);
        collect();
    }
    return true;
}

bool ProgramRun::finish(int timeoutMs)
{
    const bool done = m_process.waitForFinished(timeoutMs);
    collect();
    return done;
}

void ProgramRun::signal(int number)
{
#ifdef Q_OS_WIN
    // Windows has no signals from outside: the close message to its windows, as "End task"
    // sends it.
    Q_UNUSED(number);
    m_process.terminate();
#else
    ::kill(static_cast<pid_t>(m_process.processId()), number);
#endif
}

QStringList ProgramRun::milestones() const
{
    QStringList names;
    for (const QString &line : m_lines) {
        // A line such as "solvane-probe frame 812" yields "frame", the second space-separated
        // field.
        if (line.startsWith(QStringLiteral("solvane-probe "))) {
            names.append(line.section(u' ', 1, 1));
        }
    }
    return names;
}

QStringList ProgramRun::otherLines() const
{
    QStringList other;
    for (const QString &line : m_lines) {
        if (!line.startsWith(QStringLiteral("solvane-probe ")) && !line.isEmpty()) {
            other.append(line);
        }
    }
    return other;
}

bool ProgramRun::hasLine(const QString &prefix) const
{
    for (const QString &line : m_lines) {
        if (line.startsWith(prefix)) {
            return true;
        }
    }
    return false;
}

void ProgramRun::collect()
{
    m_pending += m_process.readAllStandardError();
    qsizetype end = -1;
    // A trailing partial line stays in m_pending until its newline comes: "a\nb" adds "a" and
    // leaves "b".
    while ((end = m_pending.indexOf('\n')) >= 0) {
        m_lines.append(QString::fromUtf8(m_pending.left(end)));
        m_pending.remove(0, end + 1);
    }
}
