#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class QStackedWidget;
class QWidget;

namespace tolvek {

/// The root navigator: a stack of screens in the main window. Screens are built from a route function;
/// one that fails to build is replaced by the error page. Before the interface exists every call does
/// nothing.
class Navigator : public QObject
{
    Q_OBJECT
public:
    /// Builds a screen as a child of `parent`, so that it finds the message catalogue (`L::of`) and the rest
    /// of the interface while its constructor runs.
    using Route = std::function<QWidget *(QWidget *parent)>;

    static Navigator &instance();

    void attach(QStackedWidget *stack);
    bool exists() const { return !m_stack.isNull(); }

    void push(const Route &route);
    /// Removes the top screen; the first one stays.
    void pop();
    void popToFirst();
    void replaceAll(const Route &route);

    int depth() const;
    QWidget *top() const;

Q_SIGNALS:
    void changed();

private:
    QWidget *build(const Route &route);

    QPointer<QStackedWidget> m_stack;
};

} // namespace tolvek
