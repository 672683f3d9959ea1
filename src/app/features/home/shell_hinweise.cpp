#include "features/home/shell_hinweise.h"

#include "core/support/support_service.h"
#include "core/update/update_service.h"
#include "core/utils/detached_task.h"
#include "features/home/home_shell.h"
#include "features/shared/after_frame.h"
#include "features/support/support_hinweis.h"
#include "l10n/app_localizations.h"
#include "root/messenger.h"

#include <QEvent>
#include <QPointer>

#include <utility>

namespace tolvek {

ShellHinweise::ShellHinweise(HomeShell *shell, UpdateService &update) : QObject(shell), m_shell(shell), m_update(update)
{
    connect(shell, &HomeShell::wiederVorne, this, [this] { supportHinweis(); });
    connect(&update.pending, &ObservableSignal::changed, this, [this] { updateWartet(); });
    connect(&SupportService::instance().ungelesen(), &ObservableSignal::changed, this, [this] { supportHinweis(); });
    shell->installEventFilter(this);
}

bool ShellHinweise::eventFilter(QObject *watched, QEvent *event)
{
    // After the shell's first frame: it shows once, and the notice opens over it.
    if (watched == m_shell && event->type() == QEvent::Show && !std::exchange(m_gezeigt, true))
        afterFrame(this, [this] { supportHinweis(); });
    return false;
}

void ShellHinweise::updateWartet()
{
    const std::optional<UpdatePending> &wartend = m_update.pending.value();
    if (!wartend || m_angesagt.contains(wartend->info.versionCode))
        return;
    m_angesagt.insert(wartend->info.versionCode);
    afterFrame(this, [this, version = wartend->info.version] {
        Messenger::instance().zeigen(L::of(m_shell).shUpdateWaitingTurn(version), kWarteMs);
    });
}

void ShellHinweise::supportHinweis()
{
    startDetached(SupportHinweis::instance().vielleichtZeigen(QPointer<QWidget>(m_shell)));
}

} // namespace tolvek
