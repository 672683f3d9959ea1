#pragma once

#include <QWidget>
#include <functional>

namespace tolvek {

/// The page shown in place of a screen that failed to build: what happened, the error text (masked, as plain
/// text) in small print, and a button that runs the action installed with `einsetzen`.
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
