/*
 * Lets a coroutine sleep until a window is first painted. An application-wide event filter and a
 * timer both lead to `gemalt`, which resumes the one stored handle.
 */
#include "features/shared/erstes_bild.h"

#include "core/utils/scheduler.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#include <utility>

namespace tolvek {

ErstesBild::ErstesBild(QWidget *fenster, Scheduler &scheduler, qint64 grenzeMs)
    : m_fenster(fenster ? fenster->window() : nullptr)
{
    // Neither filter nor timer is needed: with the flag set, `await_ready` lets the coroutine go
    // on at once.
    if (!m_fenster || !m_fenster->isVisible()) {
        m_gemalt = true;
        return;
    }
    QCoreApplication::instance()->installEventFilter(this);
    scheduler.nachMs(grenzeMs, this, [this] { gemalt(); });
}

ErstesBild::~ErstesBild()
{
    QCoreApplication::instance()->removeEventFilter(this);
}

bool ErstesBild::eventFilter(QObject *watched, QEvent *event)
{
    // A paint of any child widget counts too, because its top-level window is compared.
    if (event->type() == QEvent::Paint && watched->isWidgetType() &&
        static_cast<QWidget *>(watched)->window() == m_fenster)
        gemalt();
    return false;
}

void ErstesBild::gemalt()
{
    if (m_gemalt)
        return;
    m_gemalt = true;
    QCoreApplication::instance()->removeEventFilter(this);
    // Nobody waits yet; the flag alone lets a later `co_await` pass.
    if (!m_wartend)
        return;
    // After the paint has reached the screen: the painting widget is still inside its paint event here.
    QTimer::singleShot(0, QCoreApplication::instance(), [handle = std::exchange(m_wartend, {})] { handle.resume(); });
}

} // namespace tolvek
