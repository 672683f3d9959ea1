#pragma once

#include "host/host_api.h"

#include <QLibrary>
#include <QString>

namespace tolvek::runner {

/// Loads the application library at run time and checks that it speaks this runner's contract.
class AppLoader
{
public:
    explicit AppLoader(const QString &path);

    /// The library beside the runner program.
    static QString defaultPath();

    /// Loads the library and resolves its entry points; false with errorString() when it is missing,
    /// lacks an entry point or was built for another contract version.
    bool load();
    QString errorString() const { return m_error; }

    /// Lets the application set the interface scale of TV mode; before the first window. True in TV mode.
    bool applyTvScale() const;

    /// Runs the application's entry point; its result (0 = started).
    int start(const TolvekHost &host) const;

    /// What the application tells the user about a result of its entry point, in the user's language.
    QString startText(int answer) const;

private:
    QLibrary m_library;
    TolvekAppEntryFn m_entry = nullptr;
    TolvekAppTvScaleFn m_tvScale = nullptr;
    TolvekAppStartTextFn m_startText = nullptr;
    QString m_error;
};

} // namespace tolvek::runner
