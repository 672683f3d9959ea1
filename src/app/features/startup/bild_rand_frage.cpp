#include "features/startup/bild_rand_frage.h"

#include "features/startup/start_screens.h"

namespace tolvek {

void BildRandFrage::vorschalten(QWidget *context)
{
    Q_UNUSED(context);
    SplashScreen::continueAfterIntro();
}

} // namespace tolvek
