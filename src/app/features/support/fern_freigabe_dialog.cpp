/*
 * Brings the pending question of `RemoteService` to the user and returns the decision. `neu`
 * compares the service's question with the open dialog, and `fragen` opens the dialog, waits for
 * it and answers. At most one dialog is tracked, by `m_dialog` and `m_id`; a question that
 * replaces another is asked once the old dialog's wait has ended.
 */
#include "features/support/fern_freigabe_dialog.h"

#include "core/config/app_theme.h"
#include "core/utils/detached_task.h"
#include "features/settings/settings_symbole.h"
#include "features/shared/antwort_dialog.h"
#include "features/shared/text_label.h"
#include "l10n/app_localizations.h"

#include <QVBoxLayout>

namespace tolvek {

AntwortDialog *fernFreigabeDialog(QWidget *requester, const FernFreigabe &frage)
{
    // A click beside the panel does not end the question; Back cancels it.
    auto *dialog = new AntwortDialog(requester, QStringLiteral("fern-freigabe"), AntwortDialog::Closing::back);
    const L &l = L::of(requester);
    dialog->setSymbol(kSymbolSupportAgent);
    dialog->setTitel(l.fernFreigabeTitel());
    // Only "set_domain" gets the text about the server; every other command gets the one about the
    // access data.
    const bool server = frage.cmd == QLatin1String("set_domain");
    dialog->inhalt()->addWidget(textLabel(server ? l.fernFreigabeServer() : l.fernFreigabeZugang(),
                                          QStringLiteral("fern-freigabe-text"), TextStyle::body, dialog->tafel()));
    dialog->inhalt()->addSpacing(12);
    TextLabel *host =
        textLabel(frage.host, QStringLiteral("fern-freigabe-host"), TextStyle::title, dialog->tafel());
    // An address reads left to right in every language.
    host->setKeepsOwnDirection(true);
    host->setTextInteractionFlags(Qt::NoTextInteraction);
    dialog->inhalt()->addWidget(host);
    dialog->inhalt()->addSpacing(12);
    QColor gedaempft = AppAccent::textColor();
    gedaempft.setAlphaF(0.7f);
    dialog->inhalt()->addWidget(textLabel(l.fernFreigabeWarnung(), QStringLiteral("fern-freigabe-warnung"),
                                          TextStyle::body, dialog->tafel(), Qt::AlignLeft | Qt::AlignVCenter,
                                          gedaempft));
    dialog->addTextButton(l.actionCancel(), QStringLiteral("fern-freigabe-abbrechen"));
    // The result given here is what `fragen` compares with, so both must keep using `kErlaubt`.
    dialog->addMainButton(l.fernFreigabeErlauben(), QStringLiteral("fern-freigabe-erlauben"),
                          QString::fromUtf16(kErlaubt), AntwortDialog::Folge::endgueltig);
    return dialog;
}

FernFreigabeFrage::FernFreigabeFrage(RemoteService &fern, std::function<QWidget *()> requester, QObject *parent)
    : QObject(parent), m_fern(fern), m_requester(std::move(requester))
{
    connect(&m_fern.freigabe, &ObservableSignal::changed, this, &FernFreigabeFrage::neu);
    // A question may already be pending before the connection exists, and no signal would follow
    // for it.
    neu();
}

// Runs on every change and may run repeatedly: the same id with its dialog open changes nothing.
// If another id arrives, the old dialog is closed, and while `m_dialog` is still set the new
// question waits; `fragen` calls back here after clearing it.
void FernFreigabeFrage::neu()
{
    const std::optional<FernFreigabe> &frage = m_fern.freigabe.value();
    if (m_dialog && (!frage || frage->id != m_id))
        m_dialog->closeNow();
    if (frage && !m_dialog)
        startDetached(fragen(*frage));
}

// Takes the question by value, because the service's own may change or vanish while the dialog is
// open and the id is needed afterwards.
QCoro::Task<> FernFreigabeFrage::fragen(FernFreigabe frage)
{
    // Without a widget to open over, the question stays unanswered, and the next change of
    // `freigabe` tries again.
    QWidget *requester = m_requester ? m_requester() : nullptr;
    if (!requester)
        co_return;
    QPointer<FernFreigabeFrage> self(this);
    // Both are set before the wait, since `neu` judges by them whether the open dialog still fits.
    m_id = frage.id;
    m_dialog = fernFreigabeDialog(requester, frage);
    QCoro::Task<std::optional<QString>> offen = AntwortDialog::oeffneUndWarte(m_dialog);
    const std::optional<QString> antwort = co_await std::move(offen);
    if (!self)
        co_return;
    // Cleared before anything below, as `neu` opens a dialog only when none is set, whether called
    // here or by a change that follows the answer.
    m_dialog = nullptr;
    // Closed because the session ended: nothing is answered.
    const std::optional<FernFreigabe> &jetzt = m_fern.freigabe.value();
    // The answer counts only if its question is still the pending one: if 5 was asked and 6 is
    // pending now, nothing is sent and `neu` puts 6. For the same id, no answer or any other than
    // `kErlaubt` refuses.
    if (jetzt && jetzt->id == frage.id)
        m_fern.freigeben(antwort == QString::fromUtf16(kErlaubt));
    else
        neu();
}

} // namespace tolvek
