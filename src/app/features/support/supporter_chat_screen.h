#pragma once

#include "core/utils/clock.h"
#include "core/utils/scheduler.h"
#include "core/utils/single_shot.h"
#include "features/settings/settings_page.h"

#include <QCoro/QCoroTask>

class QStackedLayout;

namespace tolvek {

class ChatInputBar;
class ChatVerlaufAnsicht;
class ChatVerlaufModell;

/// A supporter's conversation with one customer: the messages as bubbles with the supporter's side on the right,
/// fetched from the newest id held at once and every 10 seconds, one fetch at a time; an answer is sent as plain
/// text and shows up through the refresh after it.
class SupporterChatScreen : public SettingsPage
{
    Q_OBJECT
public:
    static constexpr qint64 kAktualisierenMs = 10'000;

    SupporterChatScreen(QString accountKey, const QString &title, QWidget *parent = nullptr,
                        Clock &clock = Clock::system(), Scheduler &scheduler = Scheduler::system());

    ChatVerlaufModell *modell() const { return m_modell; }
    ChatInputBar *eingabe() const { return m_eingabe; }
    bool laedt() const { return m_laedt; }

private:
    QCoro::Task<> aktualisieren();
    QCoro::Task<bool> senden(QString text);
    void takt();

    QString m_key;
    SingleShot m_takt;
    ChatVerlaufModell *m_modell;
    bool m_laedt = true;
    bool m_holt = false;
    QStackedLayout *m_stapel;
    ChatVerlaufAnsicht *m_ansicht;
    ChatInputBar *m_eingabe;
};

} // namespace tolvek
