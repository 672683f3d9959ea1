#pragma once

#include <QObject>

namespace tolvek {

/// The signal half of `Observable`; templates cannot declare signals themselves.
class ObservableSignal : public QObject
{
    Q_OBJECT
signals:
    void changed();
};

/// A value that screens and caches watch: `changed` is emitted whenever `set` gives a different value.
template <typename T> class Observable : public ObservableSignal
{
public:
    explicit Observable(T initial = T{}) : m_value(std::move(initial)) {}

    const T &value() const { return m_value; }
    void set(T value)
    {
        if (m_value == value)
            return;
        m_value = std::move(value);
        emit changed();
    }

private:
    T m_value;
};

} // namespace tolvek
