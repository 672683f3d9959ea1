/*
 * Decides when the home shell raises its own notices and keeps them from repeating or overlapping.
 * Signals from the update service, the support service and the shell lead to one of three
 * handlers, and the shell's first Show event starts the opening round. The prompts run as detached
 * coroutines, with m_fragt and m_pflichtOffen marking one that is still open.
 */
#include "features/home/shell_hinweise.h"

#include "core/support/support_service.h"
#include "core/update/update_service.h"
#include "core/utils/clock.h"
#include "core/utils/detached_task.h"
#include "features/home/home_shell.h"
#include "features/settings/tmdb_hint.h"
#include "features/shared/after_frame.h"
#include "features/shared/update_prompt.h"
#include "features/support/support_hinweis.h"
#include "l10n/app_localizations.h"
#include "root/messenger.h"

#include <QEvent>
#include <QPointer>

#include <utility>

namespace tolvek {

// The shell is the parent, so this object and its connections end with it.
ShellHinweise::ShellHinweise(HomeShell *shell, UpdateService &update, Clock &clock)
    : QObject(shell), m_shell(shell), m_update(update), m_clock(clock)
{
    connect(&update.available, &ObservableSignal::changed, this, [this] { updateVerfuegbar(); });
    connect(&update.pflichtAktiv, &ObservableSignal::changed, this, [this] {
        if (m_update.pflichtAktiv.value() && !m_pflichtOffen)
            updateVerfuegbar();
    });
    connect(shell, &HomeShell::wiederVorne, this, [this] { supportHinweis(); });
    connect(&update.pending, &ObservableSignal::changed, this, [this] { updateWartet(); });
    connect(&SupportService::instance().ungelesen(), &ObservableSignal::changed, this, [this] { supportHinweis(); });
    shell->installEventFilter(this);
}

bool ShellHinweise::eventFilter(QObject *watched, QEvent *event)
{
    // After the shell's first frame: it shows once, and the notice opens over it.
    if (watched == m_shell && event->type() == QEvent::Show && !std::exchange(m_gezeigt, true))
        afterFrame(this, [this] {
            supportHinweis();
            updateVerfuegbar();
            startDetached(TmdbHint::maybeShow(m_shell));
        });
    // The event is only observed and goes on to the shell.
    return false;
}

void ShellHinweise::updateWartet()
{
    const std::optional<UpdatePending> &wartend = m_update.pending.value();
    if (!wartend || m_angesagt.contains(wartend->info.versionCode))
        return;
    // Noted before the frame is awaited, so a second report of the same version code in the
    // meantime adds no second message. The version text is copied into the callback, because
    // `pending` may have changed by then.
    m_angesagt.insert(wartend->info.versionCode);
    afterFrame(this, [this, version = wartend->info.version] {
        Messenger::instance().zeigen(L::of(m_shell).shUpdateWaitingTurn(version), kWarteMs);
    });
}

void ShellHinweise::updateVerfuegbar()
{
    const std::optional<UpdateInfo> &eintrag = m_update.available.value();
    if (!eintrag || !m_shell->isVisible())
        return;
    // Comes before the time limit, so a mandatory update is not held back by a recent question.
    if (eintrag->mandatory) {
        if (!m_pflichtOffen)
            startDetached(pflicht());
        return;
    }
    const qint64 jetzt = m_clock.nowMicros();
    const bool neuer = eintrag->versionCode > m_letzteFrageVersion;
    // After a question about 120, another report of 120 three hours later is dropped, while 121 is
    // asked about at once. Exactly 24 hours still counts as too soon. An open question blocks
    // both.
    if (m_fragt || (!neuer && jetzt - m_letzteFrageMicros <= kFrageAbstandMicros))
        return;
    m_letzteFrageMicros = jetzt;
    m_letzteFrageVersion = eintrag->versionCode;
    startDetached(fragen(*eintrag));
}

// Takes the entry by value, as the coroutine can outlive the reference its caller holds.
QCoro::Task<> ShellHinweise::fragen(UpdateInfo eintrag)
{
    const QPointer<ShellHinweise> selbst(this);
    m_fragt = true;
    QCoro::Task<bool> frage = promptUpdateInstall(m_shell, std::move(eintrag), m_update);
    co_await std::move(frage);
    // The shell may have been destroyed while the prompt was open, so the member is touched only
    // if this object still exists.
    if (selbst)
        m_fragt = false;
}

QCoro::Task<> ShellHinweise::pflicht()
{
    const QPointer<ShellHinweise> selbst(this);
    m_pflichtOffen = true;
    QCoro::Task<bool> dialog = zeigePflichtUpdate(m_shell, m_update);
    co_await std::move(dialog);
    if (selbst)
        m_pflichtOffen = false;
}

void ShellHinweise::supportHinweis()
{
    startDetached(SupportHinweis::instance().vielleichtZeigen(QPointer<QWidget>(m_shell)));
}

} // namespace tolvek
