#pragma once

#include <QObject>

// Cross-page state: a value that views listen to. The signal lives in a non-template base
// because moc cannot handle class templates.
class NotifierBase : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void changed();
};

template <typename T>
class Notifier final : public NotifierBase
{
public:
    explicit Notifier(T initial = T{}) : m_value(std::move(initial)) {}

    const T &value() const { return m_value; }

    // Setting the value it already holds signals nothing, so no view redraws for nothing.
    void set(T value)
    {
        if (m_value == value) {
            return;
        }
        m_value = std::move(value);
        emit changed();
    }

private:
    T m_value;
};

// The integer notifiers that count applied registries, content runs and pending updates.
class CounterNotifier final : public NotifierBase
{
    Q_OBJECT
public:
    int value() const { return m_value; }
    void raise()
    {
        ++m_value;
        emit changed();
    }
    void set(int value)
    {
        if (m_value == value) {
            return;
        }
        m_value = value;
        emit changed();
    }

private:
    int m_value = 0;
};
