#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The running program and the programs it starts.
class Processes
{
public:
    virtual ~Processes() = default;
    // `workingDirectory` becomes the program's current folder (none: this program's).
    virtual bool startDetached(const QString &program, const QStringList &arguments,
                               const QString &workingDirectory);
    virtual QString applicationFilePath() const;
    virtual qint64 applicationPid() const;
    // Ends the app: every event loop returns and the program exits with `code`.
    virtual void exit(int code);
};

// Test double: records what would have been started.
class RecordingProcesses final : public Processes
{
public:
    struct Started
    {
        QString program;
        QStringList arguments;
        QString workingDirectory;
    };

    bool startDetached(const QString &program, const QStringList &arguments,
                       const QString &workingDirectory) override
    {
        started.append({program, arguments, workingDirectory});
        return answer;
    }
    QString applicationFilePath() const override { return filePath; }
    qint64 applicationPid() const override { return pid; }
    void exit(int code) override { exitCodes.append(code); }

    QList<Started> started;
    bool answer = true;
    QString filePath = QStringLiteral("/opt/nuvora/solvane");
    qint64 pid = 4242;
    QList<int> exitCodes;
};
