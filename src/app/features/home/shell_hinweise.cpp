#include "features/home/shell_hinweise.h"

#include "core/support/support_service.h"
#include "core/utils/detached_task.h"
#include "features/home/home_shell.h"
#include "features/shared/after_frame.h"
#include "features/support/support_hinweis.h"

#include <QEvent>
#include <QPointer>

#include <utility>

namespace tolvek {

ShellHinweise::ShellHinweise(HomeShell *shell) : QObject(shell), m_shell(shell)
{
    connect(shell, &HomeShell::wiederVorne, this, [this] { supportHinweis(); });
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

void ShellHinweise::supportHinweis()
{
    startDetached(SupportHinweis::instance().vielleichtZeigen(QPointer<QWidget>(m_shell)));
}

} // namespace tolvek
