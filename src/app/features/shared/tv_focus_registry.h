#pragma once

#include <QString>
#include <functional>

namespace tolvek {

/// The application-wide registry of focus entry points. Until the focus system exists it only holds the
/// hook through which its diagnostic lines reach the log.
class TvFocusRegistry
{
public:
    using LogHook = std::function<void(const QString &)>;
    static void setLogHook(LogHook hook) { hookRef() = std::move(hook); }
    static const LogHook &logHook() { return hookRef(); }

private:
    static LogHook &hookRef()
    {
        static LogHook hook;
        return hook;
    }
};

} // namespace tolvek
