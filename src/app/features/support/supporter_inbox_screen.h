#pragma once

#include "core/utils/clock.h"
#include "core/utils/scheduler.h"
#include "core/utils/single_shot.h"
#include "features/settings/settings_page.h"

#include <QCoro/QCoroTask>

class QLabel;
class QListView;
class QStackedLayout;

namespace tolvek {

class LadeRing;
class SupporterThreadModell;

/// The signed-in supporter's inbox: the customers' threads, fetched at once, every 20 seconds, by the bar's
/// refresh action and after a chat closes; a failed fetch keeps the list. Choosing a thread opens its chat.
class SupporterInboxScreen : public SettingsPage
{
    Q_OBJECT
public:
    static constexpr qint64 kAktualisierenMs = 20'000;

    explicit SupporterInboxScreen(QWidget *parent = nullptr, Clock &clock = Clock::system(),
                                  Scheduler &scheduler = Scheduler::system());

    SupporterThreadModell *modell() const { return m_modell; }
    bool laedt() const { return m_laedt; }
    QCoro::Task<> aktualisieren();

private:
    void takt();
    void zeigen();
    QCoro::Task<> oeffnen(int zeile);

    Clock &m_clock;
    Scheduler &m_scheduler;
    SingleShot m_takt;
    SupporterThreadModell *m_modell;
    bool m_laedt = true;
    bool m_holt = false;
    QStackedLayout *m_stapel;
    LadeRing *m_lade;
    QListView *m_liste;
    QLabel *m_leer;
};

} // namespace tolvek
