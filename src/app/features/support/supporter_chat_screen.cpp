/*
 * Keeps one conversation current by polling. The opening of the page, its timer and each
 * successful send lead into aktualisieren(), which asks the service from the model's newest id on
 * and appends the answer to the model that the view shows. m_holt lets one fetch through at a
 * time, so the id asked from still fits when the answer is appended. The page can close during a
 * wait, so the coroutines hold a QPointer to it and check that before they touch a member again.
 */
#include "features/support/supporter_chat_screen.h"

#include "core/support/support_service.h"
#include "core/utils/detached_task.h"
#include "features/shared/after_frame.h"
#include "features/shared/lade_ring.h"
#include "features/shared/tv_text_field.h"
#include "features/support/chat_input_bar.h"
#include "features/support/chat_verlauf_ansicht.h"
#include "features/support/chat_verlauf_modell.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace tolvek {

SupporterChatScreen::SupporterChatScreen(QString accountKey, const QString &title, QWidget *parent, Clock &clock,
                                         Scheduler &scheduler)
    : SettingsPage(QStringLiteral("supporter-chat"), parent), m_key(std::move(accountKey)), m_takt(scheduler, this),
      m_modell(new ChatVerlaufModell(true, this))
{
    setFocusPolicy(Qt::ClickFocus);
    setTitle(title);
    auto *spalte = new QWidget(this);
    spalte->setMaximumWidth(kColumnMax);
    auto *inhalt = new QVBoxLayout(spalte);
    inhalt->setContentsMargins(12, 8, 12, 8);
    auto *verlauf = new QWidget(spalte);
    m_stapel = new QStackedLayout(verlauf);
    auto *ladeFeld = new QWidget(verlauf);
    auto *ladeMitte = new QVBoxLayout(ladeFeld);
    ladeMitte->addWidget(new LadeRing(ladeFeld), 0, Qt::AlignCenter);
    m_stapel->addWidget(ladeFeld);
    m_ansicht = new ChatVerlaufAnsicht(m_modell, verlauf);
    m_ansicht->setObjectName(QStringLiteral("supporter-chat-verlauf"));
    m_stapel->addWidget(m_ansicht);
    inhalt->addWidget(verlauf, 1);
    m_eingabe =
        new ChatInputBar([this](QString text) { return senden(std::move(text)); }, {}, spalte, clock, scheduler);
    inhalt->addWidget(m_eingabe);
    auto *mitte = new QHBoxLayout;
    mitte->addStretch(0);
    mitte->addWidget(spalte, 1);
    mitte->addStretch(0);
    body()->addLayout(mitte, 1);
    focusWithFirstFrame(m_eingabe->feld()->focusStop());

    startDetached(aktualisieren());
    m_takt.start(kAktualisierenMs, [this] { takt(); });
}

// The timer is armed for one shot at a time, so each tick starts the next one itself, even when
// its own fetch is skipped.
void SupporterChatScreen::takt()
{
    startDetached(aktualisieren());
    m_takt.start(kAktualisierenMs, [this] { takt(); });
}

QCoro::Task<> SupporterChatScreen::aktualisieren()
{
    // One fetch at a time: a tick while one runs is skipped, so that no message arrives twice.
    if (m_holt)
        co_return;
    m_holt = true;
    const QPointer<SupporterChatScreen> selbst(this);
    QCoro::Task<std::optional<QList<ChatMessage>>> holen =
        SupportService::instance().supporterMessages(m_key, m_modell->letzteId());
    const std::optional<QList<ChatMessage>> nachrichten = co_await std::move(holen);
    if (!selbst)
        co_return;
    // Both flags are cleared for a failed fetch too, else no later tick would get through. Without
    // a list nothing is appended and the newest id stays, so the next fetch asks from the same
    // place.
    m_holt = false;
    m_laedt = false;
    const int neu = nachrichten ? m_modell->anhaengen(*nachrichten) : 0;
    m_stapel->setCurrentWidget(m_ansicht);
    if (neu > 0)
        afterFrame(m_ansicht, [ansicht = m_ansicht] { ansicht->zumEnde(); });
}

QCoro::Task<bool> SupporterChatScreen::senden(QString text)
{
    const QPointer<SupporterChatScreen> selbst(this);
    QCoro::Task<bool> gesendet = SupportService::instance().supporterSend(m_key, std::move(text));
    const bool ok = co_await std::move(gesendet);
    if (ok && selbst)
        startDetached(aktualisieren());
    // The result lives in the coroutine's frame, so the caller gets it even when the page has
    // closed meanwhile.
    co_return ok;
}

} // namespace tolvek
