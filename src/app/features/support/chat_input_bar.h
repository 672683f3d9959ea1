#pragma once

#include "features/support/mikro_knopf.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>

namespace tolvek {

class RunderKnopf;
class TvTextField;

/// Sends a text message; true when it was taken.
using SendeAktion = std::function<QCoro::Task<bool>(QString)>;

/// The bottom of a chat: a one-line text field, the microphone button when a voice action is given, and the send
/// button. Sending takes the trimmed text, one message at a time; a taken message clears the field, a refused
/// one stays in it with a short notice.
class ChatInputBar : public QWidget
{
    Q_OBJECT
public:
    ChatInputBar(SendeAktion senden, StimmAktion stimme, QWidget *parent = nullptr, Clock &clock = Clock::system(),
                 Scheduler &scheduler = Scheduler::system());

    TvTextField *feld() const { return m_feld; }
    /// None without a voice action.
    MikroKnopf *mikro() const { return m_mikro; }
    bool sendet() const { return m_sendet; }

    QCoro::Task<> senden();

private:
    void setSendet(bool an);

    SendeAktion m_senden;
    TvTextField *m_feld;
    MikroKnopf *m_mikro = nullptr;
    RunderKnopf *m_knopf;
    bool m_sendet = false;
};

} // namespace tolvek
