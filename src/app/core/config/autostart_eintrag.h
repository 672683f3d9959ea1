#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace tolvek {

/// What makes the program start by itself on the desktop: an XDG autostart entry, "tolvek.desktop" in the
/// "autostart" folder of the user's configuration folder, which the desktop runs at the user's login. It carries the
/// installed desktop entry's fields with `Exec` naming the running program. Only that one file is ever written or
/// removed.
class AutostartEintrag
{
public:
    /// "$XDG_CONFIG_HOME/autostart/tolvek.desktop".
    static QString pfad();
    /// The entry's text for the program at `programm`.
    static QString text(const QString &programm);
    /// Whether the entry exists and starts this program; read off the interface thread.
    static QCoro::Task<bool> aktiv();
    /// Writes the entry (`an`) or removes it. None when done, else what went wrong.
    static QCoro::Task<std::optional<QString>> setzen(bool an);
};

} // namespace tolvek
