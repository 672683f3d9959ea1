/*
 * Shows a centred title as a page of its own that takes the focus after a frame, so that the
 * remote's keys reach it and Back or Escape can close it.
 */
#include "features/support/supporter_platzhalter.h"

#include "features/shared/after_frame.h"
#include "l10n/app_localizations.h"
#include "root/navigator.h"

#include <QKeyEvent>

namespace tolvek {

SupporterPlatzhalter::SupporterPlatzhalter(QWidget *parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("supporter-login"));
    setAlignment(Qt::AlignCenter);
    setFocusPolicy(Qt::StrongFocus);
    setText(L::of(this).supSupporterMode());
    afterFrame(this, [this] { setFocus(Qt::OtherFocusReason); });
}

void SupporterPlatzhalter::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        Navigator::instance().pop();
        return;
    }
    // Keys other than Back and Escape keep the label's own handling.
    QLabel::keyPressEvent(event);
}

} // namespace tolvek
