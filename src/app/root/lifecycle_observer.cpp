#include "root/lifecycle_observer.h"

#include "core/diagnostics/auto_report.h"
#include "core/diagnostics/crash_log.h"
#include "core/epg/epg_vorrat.h"
#include "core/profiles/profile_manager.h"
#include "core/support/fern_config_service.h"
#include "core/support/support_service.h"
#include "core/sync/sync_service.h"
#include "core/utils/clock.h"
#include "core/utils/detached_task.h"
#include "core/utils/method_channel.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

namespace tolvek {

namespace {

QCoro::Task<> fernConfigNachRueckkehr()
{
    co_await FernConfigService::instance().runde();
}

QPointer<SyncLifecycleObserver> &aktiverBeobachter()
{
    static QPointer<SyncLifecycleObserver> beobachter;
    return beobachter;
}

} // namespace

SyncLifecycleObserver::SyncLifecycleObserver(Clock *clock, QObject *parent) : QObject(parent), m_clock(clock)
{
    aktiverBeobachter() = this;
}

SyncLifecycleObserver *SyncLifecycleObserver::aktiv()
{
    return aktiverBeobachter();
}

Clock &SyncLifecycleObserver::clock() const
{
    return m_clock ? *m_clock : Clock::system();
}

void SyncLifecycleObserver::beobachte(QWidget *window)
{
    m_window = window;
    if (window)
        window->installEventFilter(this);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        switch (state) {
        case Qt::ApplicationActive:
            phase(LebensPhase::resumed);
            break;
        case Qt::ApplicationInactive:
            phase(LebensPhase::inactive);
            break;
        case Qt::ApplicationHidden:
        case Qt::ApplicationSuspended:
            phase(LebensPhase::hidden);
            phase(LebensPhase::paused);
            break;
        }
    });
    connect(qGuiApp, &QCoreApplication::aboutToQuit, this, [this] { phase(LebensPhase::detached); });
}

bool SyncLifecycleObserver::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::WindowStateChange) {
        if (m_window->isMinimized()) {
            phase(LebensPhase::hidden);
            phase(LebensPhase::paused);
        } else if (m_phase == LebensPhase::paused) {
            phase(LebensPhase::inactive);
            phase(LebensPhase::resumed);
        }
    }
    return QObject::eventFilter(watched, event);
}

void SyncLifecycleObserver::phase(LebensPhase neu)
{
    if (m_phase == neu)
        return;
    m_phase = neu;
    switch (neu) {
    case LebensPhase::paused:
        startDetached(SyncService::instance().flush());
        startDetached(EpgVorrat::instance().schreiben());
        break;
    case LebensPhase::detached:
        // The screens go while the host's channels still answer: a player that goes releases the display through
        // them, and what a screen saves on its way out is written with the rest below.
        if (const std::function<void()> abbau = std::exchange(m_abbau, {}))
            abbau();
        // The profile's last changes (the channel just watched, the category) wait a moment to be written together;
        // the end writes them now, the file worker finishes the write before the process goes. Not behind the lock
        // of a write still under way: no event loop runs after this to let that one finish first.
        ProfileManager::instance().datenVorDemEndeSchreiben();
        startDetached(SyncService::instance().flush());
        EpgVorrat::instance().schreibenVorDemEnde();
        break;
    case LebensPhase::resumed: {
        const qint64 jetzt = clock().nowMicros();
        if (m_letzteRueckkehrUs && jetzt - *m_letzteRueckkehrUs < kRueckkehrAbstandUs)
            break;
        m_letzteRueckkehrUs = jetzt;
        startDetached(SyncService::instance().holenWennNeuer());
        startDetached(fernConfigNachRueckkehr());
        startDetached(SupportService::instance().checkUnread());
        break;
    }
    case LebensPhase::inactive:
    case LebensPhase::hidden:
        break;
    }
    emit phaseGeaendert(neu);
    if (neu == LebensPhase::detached) {
        // Only once everything above has run without a crash is the end clean.
        AutoReport::instance().sitzungEnde();
        // The process ends right after this; the end line must not wait for the timer.
        CrashLog::spuelen();
        // The host takes its channels down after this: whatever goes later finds them gone.
        MethodChannel::setRegistry(nullptr);
    }
}

} // namespace tolvek
