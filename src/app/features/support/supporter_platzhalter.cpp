#include "features/support/support_chat_platzhalter.h"

#include "features/shared/after_frame.h"
#include "l10n/app_localizations.h"
#include "root/navigator.h"

#include <QKeyEvent>

namespace tolvek {

SupportChatPlatzhalter::SupportChatPlatzhalter(QWidget *parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("support-chat"));
    setAlignment(Qt::AlignCenter);
    setFocusPolicy(Qt::StrongFocus);
    setText(L::of(this).supTitle());
    afterFrame(this, [this] { setFocus(Qt::OtherFocusReason); });
}

void SupportChatPlatzhalter::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        Navigator::instance().pop();
        return;
    }
    QLabel::keyPressEvent(event);
}

} // namespace tolvek
