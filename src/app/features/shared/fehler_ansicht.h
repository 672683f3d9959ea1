#pragma once

#include <QWidget>
#include <functional>

class QVBoxLayout;

namespace tolvek {

/// An error text as the customer may see it: without access data, and without server addresses while the
/// addresses are hidden from the customer.
QString fehlerTextFuerKunden(const QString &fehlerText);

/// The centred column of the failure views: at most `breite` wide in the middle of `seite`, scrolled when it
/// is taller than the page. Items go between the stretch it starts with and the one the caller ends it with.
QVBoxLayout *mittelSpalte(QWidget *seite, int breite);

/// The page shown in place of a screen that failed to build: what happened, a button that runs the action
/// installed with `einsetzen`, and the error text in small print.
class FehlerAnsicht : public QWidget
{
    Q_OBJECT
public:
    explicit FehlerAnsicht(const QString &fehlerText, QWidget *parent = nullptr);

    /// Installs the action of the page's button for the whole application.
    static void einsetzen(std::function<void()> action);

private:
    static std::function<void()> &aktion();
};

} // namespace tolvek
