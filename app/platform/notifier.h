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

    // Emits even when the value is equal: listeners rebuild on every set, as a raised
    // counter or a re-chosen language must always be seen.
    void set(T value)
    {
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
        m_value = value;
        emit changed();
    }

private:
    int m_value = 0;
};
