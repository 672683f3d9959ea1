/*
 * Lays out the row at the bottom of a chat and carries one text at a time to the action given at
 * construction. Submitting the field and pressing the send button both start `senden`, which
 * suspends until the action has answered. `m_sendet` is the gate between the two ways in, and the
 * button's waiting state is kept equal to it. The voice button has an action of its own and does
 * not look at that gate.
 */
#include "features/support/chat_input_bar.h"

#include "core/utils/detached_task.h"
#include "features/shared/tv_text_field.h"
#include "features/support/runder_knopf.h"
#include "features/support/support_symbole.h"
#include "l10n/app_localizations.h"
#include "root/messenger.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPointer>

namespace tolvek {

ChatInputBar::ChatInputBar(SendeAktion senden, StimmAktion stimme, QWidget *parent, Clock &clock, Scheduler &scheduler)
    : QWidget(parent), m_senden(std::move(senden))
{
    setObjectName(QStringLiteral("support-chat-eingabe"));
    auto *zeile = new QHBoxLayout(this);
    zeile->setContentsMargins(12, 8, 12, 8);
    zeile->setSpacing(8);

    // The field lies on a filled, fully rounded ground without a border of its own.
    auto *grund = new QFrame(this);
    grund->setObjectName(QStringLiteral("support-chat-feld-grund"));
    grund->setStyleSheet(QStringLiteral("#support-chat-feld-grund { background: rgba(255, 255, 255, 20); "
                                        "border-radius: 22px; }"));
    auto *grundZeile = new QHBoxLayout(grund);
    grundZeile->setContentsMargins(12, 2, 12, 2);
    TvTextField::Optionen optionen;
    optionen.hint = L::of(this).supMessageHint();
    optionen.textInputAction = TvTextField::TextInputAction::done;
    optionen.onSubmitted = [this](const QString &) { startDetached(this->senden()); };
    m_feld = new TvTextField(std::move(optionen), grund, clock, scheduler);
    m_feld->focusStop()->setObjectName(QStringLiteral("support-chat-feld"));
    grundZeile->addWidget(m_feld);
    zeile->addWidget(grund, 1);

    // An empty action leaves `m_mikro` null, so callers of `mikro()` must expect that.
    if (stimme) {
        m_mikro = new MikroKnopf(std::move(stimme), this, clock, scheduler);
        zeile->addWidget(m_mikro);
    }

    m_knopf = new RunderKnopf(QStringLiteral("support-chat-senden"), kSymbolSend, QString(), this);
    connect(m_knopf, &RunderKnopf::gedrueckt, this, [this] { startDetached(this->senden()); });
    zeile->addWidget(m_knopf);
    // Comes last because it reaches through `m_knopf`, which must exist by then.
    setSendet(false);
}

void ChatInputBar::setSendet(bool an)
{
    m_sendet = an;
    m_knopf->setWartet(an);
}

QCoro::Task<> ChatInputBar::senden()
{
    // Text of blanks alone trims to nothing and is not sent. The gate is tested here rather than
    // at the button, since submitting the field does not pass through the button.
    const QString text = m_feld->text().trimmed();
    if (text.isEmpty() || m_sendet)
        co_return;
    // The bar may be deleted while the action runs; after the wait no member may be touched before
    // this pointer is tested.
    const QPointer<ChatInputBar> selbst(this);
    setSendet(true);
    auto aufgabe = m_senden(text);
    const bool ok = co_await aufgabe;
    if (!selbst)
        co_return;
    setSendet(false);
    if (ok)
        m_feld->setText({});
    else
        Messenger::instance().zeigen(L::of(this).supSendFailed());
}

} // namespace tolvek
