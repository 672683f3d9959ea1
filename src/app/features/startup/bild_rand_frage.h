#pragma once

#include "core/utils/seam.h"

class QWidget;

namespace tolvek {

/// Puts the overscan question between the intro and the rest of the start when it is due. Plain default until
/// the question exists: it is never due, so the start goes on at once (`SplashScreen::continueAfterIntro`).
class BildRandFrage : public Seam<BildRandFrage>
{
public:
    virtual ~BildRandFrage() = default;

    /// Shows the question in place of the current route, or goes on with the start.
    virtual void vorschalten(QWidget *context);
};

} // namespace tolvek
