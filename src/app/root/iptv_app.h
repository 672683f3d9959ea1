#pragma once

#include "core/config/app_theme.h"

#include <QWidget>

#include <optional>

class QStackedWidget;

namespace tolvek {

class BildRahmen;
class Clock;
class Scheduler;

/// The root of the interface inside the host's window: the picture border around the route stack, the
/// navigator and the messenger, with the splash screen as the first route. The window it is placed in becomes
/// the localisation scope. Settings and language changes re-apply the look and texts in place; the route
/// stack is never rebuilt.
class IptvApp : public QWidget
{
    Q_OBJECT
public:
    /// `parent` is the host's content slot: the app must be in its window from the start. Notices and route
    /// fades run on `scheduler` and `clock` (null: the system's).
    explicit IptvApp(QWidget *parent = nullptr, Scheduler *scheduler = nullptr, Clock *clock = nullptr);
    ~IptvApp() override;

    QStackedWidget *routen() const { return m_routen; }

    /// Re-applies theme and picture border after a change of the settings' revision or the language.
    void aktualisieren();

private:
    QStackedWidget *m_routen;
    BildRahmen *m_rahmen;
    std::optional<AppAccent> m_accent; ///< the accent whose theme the application has
};

} // namespace tolvek
