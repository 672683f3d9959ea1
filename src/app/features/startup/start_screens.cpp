/*
 * Builds the three start screens as centred labels with the same text; the splash also releases
 * the intro gate when it is shown.
 */
#include "features/startup/start_screens.h"

#include "features/startup/intro_gate.h"

namespace tolvek {

SplashScreen::SplashScreen(QWidget *parent) : QLabel(QStringLiteral("Tolvek"), parent)
{
    setObjectName(QStringLiteral("SplashScreen"));
    setAlignment(Qt::AlignCenter);
}

void SplashScreen::showEvent(QShowEvent *event)
{
    QLabel::showEvent(event);
    // Runs on every show, not just the first, so freigeben() has to bear repeated calls.
    IntroGate::instance().freigeben();
}

SetupScreen::SetupScreen(QWidget *parent) : QLabel(QStringLiteral("Tolvek"), parent)
{
    setObjectName(QStringLiteral("SetupScreen"));
    setAlignment(Qt::AlignCenter);
}

ProfilePickerScreen::ProfilePickerScreen(QWidget *parent) : QLabel(QStringLiteral("Tolvek"), parent)
{
    setObjectName(QStringLiteral("ProfilePickerScreen"));
    setAlignment(Qt::AlignCenter);
}

} // namespace tolvek
