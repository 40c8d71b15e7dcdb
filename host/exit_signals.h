#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM and SIGINT as an ordinary event: the handler only writes the signal's number into a
// socket pair, and the event loop reports it, so the run can end the way closing the window
// ends it (exit hooks first). One instance at a time; the former handlers come back when it
// goes.
class ExitSignals final : public QObject
{
    Q_OBJECT
public:
    explicit ExitSignals(QObject *parent = nullptr);
    ~ExitSignals() override;

    bool active() const { return m_notifier != nullptr; }

signals:
    void received(int signal);

private:
    void drain();

    QSocketNotifier *m_notifier = nullptr;
};
