/*
 * Times the late work of a detail page. For a page that plays by itself, `warten` waits on a gate
 * that the player's report, the bound set by `start` or the destructor opens, and then pauses once
 * more; other pages get one fixed pause. `syncAbgleich` stands apart and bounds the progress
 * check.
 */
#include "features/shared/detail_wartezeit.h"

#include "core/sync/sync_service.h"
#include "core/utils/mit_frist.h"
#include "core/utils/scheduler.h"

#include <QCoro/QCoroFuture>
#include <QPromise>

namespace tolvek {

namespace {

QCoro::Task<bool> syncPruefen()
{
    try {
        co_await SyncService::instance().holenWennNeuer();
    } catch (...) {
        // A failed check leaves the progress that is known; the page shows it as it is.
    }
    co_return true;
}

} // namespace

// The first playing, or the end of its wait: whichever comes first opens it.
struct DetailWartezeit::Tor
{
    QPromise<void> promise;
    bool offen = false;

    Tor() { promise.start(); }
    void oeffnen()
    {
        // Several callers may open the gate; only the first finishes the promise.
        if (std::exchange(offen, true))
            return;
        promise.finish();
    }
};

DetailWartezeit::DetailWartezeit(Scheduler &scheduler, bool nachWiedergabe)
    : m_scheduler(scheduler), m_nachWiedergabe(nachWiedergabe), m_erstesSpielen(std::make_shared<Tor>())
{}

DetailWartezeit::~DetailWartezeit()
{
    m_erstesSpielen->oeffnen();
}

void DetailWartezeit::start(QObject *context)
{
    if (m_nachWiedergabe)
        m_scheduler.nachMs(kErstesSpielenMs, context, [tor = m_erstesSpielen] { tor->oeffnen(); });
}

void DetailWartezeit::wiedergabeBegonnen()
{
    m_erstesSpielen->oeffnen();
}

QCoro::Task<bool> DetailWartezeit::warten(QPointer<QObject> seite) const
{
    // Taken before the first wait, since this object may be gone afterwards; the scheduler itself
    // must live longer.
    Scheduler &uhr = m_scheduler;
    if (m_nachWiedergabe) {
        const QFuture<void> gespielt = m_erstesSpielen->promise.future();
        co_await gespielt;
        if (!seite)
            co_return false;
        // When the player never reports, the bound opens the gate at 20,000 ms and the wait ends
        // at about 23,000 ms.
        co_await SchedulerPause{uhr, kNachSpielenMs};
    } else {
        co_await SchedulerPause{uhr, kWarteMs};
    }
    co_return !seite.isNull();
}

QCoro::Task<> syncAbgleich(Scheduler &scheduler)
{
    QCoro::Task<std::optional<bool>> frist = mitFrist(scheduler, kAbgleichFristMs, syncPruefen());
    co_await std::move(frist);
}

} // namespace tolvek
