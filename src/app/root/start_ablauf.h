#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>

class QWidget;

namespace tolvek {

class Clock;
class IntroGate;
class IptvApp;
class Scheduler;
class SyncLifecycleObserver;
class UpdateService;

/// The start of the application: the window in the theme's background, the foundation stores in their order, the
/// services that must be ready before the first screen, the interface, and then every background service and the
/// callbacks through which services reach the interface. Each step is guarded: a failure is logged and the start
/// goes on.
class StartAblauf
{
public:
    struct Umgebung
    {
        QWidget *inhalt = nullptr; ///< the host's content slot
        Scheduler *scheduler = nullptr;
        Clock *clock = nullptr;
        IntroGate *introGate = nullptr;
        UpdateService *update = nullptr;
    };

    explicit StartAblauf(Umgebung umgebung);
    ~StartAblauf();

    QCoro::Task<> ausfuehren();

    IptvApp *app() const;
    SyncLifecycleObserver *lebenslauf() const;

    static constexpr qint64 kUngelesenPruefungMs = 21'600'000;
    /// The longest the sync pull holds the first screen.
    static constexpr qint64 kAbgleichVorStartMs = 1'500;

private:
    void schritt(const char *name, const std::function<void()> &fn);
    QCoro::Task<> schrittAbwarten(const char *name, std::function<QCoro::Task<>()> fn);
    void ungelesenPeriodisch();

    Umgebung m_umgebung;
    QPointer<IptvApp> m_app;
    /// What the window shows until the first screen is built.
    QPointer<QWidget> m_hintergrund;
    QPointer<SyncLifecycleObserver> m_lebenslauf;
};

} // namespace tolvek
