/*
 * Thin virtual pass-throughs to QProcess and QCoreApplication, which RecordingProcesses overrides.
 */
#include "platform/processes.h"

#include <QCoreApplication>
#include <QProcess>

bool Processes::startDetached(const QString &program, const QStringList &arguments,
                              const QString &workingDirectory)
{
    return QProcess::startDetached(program, arguments, workingDirectory);
}

QString Processes::applicationFilePath() const
{
    return QCoreApplication::applicationFilePath();
}

qint64 Processes::applicationPid() const
{
    return QCoreApplication::applicationPid();
}

void Processes::exit(int code)
{
    // QCoreApplication::exit only tells the event loops to return, so code after this call still
    // runs.
    QCoreApplication::exit(code);
}
