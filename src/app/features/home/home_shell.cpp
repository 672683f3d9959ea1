#include "features/home/home_shell.h"

namespace tolvek {

HomeShell::HomeShell(QWidget *parent) : QLabel(QStringLiteral("Tolvek"), parent)
{
    setObjectName(QStringLiteral("HomeShell"));
    setAlignment(Qt::AlignCenter);
}

} // namespace tolvek
