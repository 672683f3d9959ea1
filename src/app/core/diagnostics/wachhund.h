#pragma once

#include "core/utils/seam.h"

#include <QString>

#include <functional>

namespace tolvek {

/// The watchdog thread that appends to the diagnostic log. Plain default until the diagnostics subsystem exists: no
/// watchdog.
class Wachhund : public Seam<Wachhund>
{
public:
    /// Appends whole lines to the diagnostic log from any thread (`CrashLog::appendLines`): the watchdog
    /// writes through the log's own lock, never to the file by its path beside it.
    using Schreiber = std::function<bool(const QString &lines)>;

    virtual ~Wachhund() = default;
    virtual void start(Schreiber appendLines) { Q_UNUSED(appendLines); }

    /// What the application is doing, for the heartbeat: "Menue" or "Wiedergabe(<count>)". The plain default keeps
    /// the text. For the interface thread.
    virtual void setTaetigkeit(QString text) { m_taetigkeit = std::move(text); }
    QString taetigkeit() const { return m_taetigkeit; }

private:
    QString m_taetigkeit = QStringLiteral("Menue");
};

} // namespace tolvek
