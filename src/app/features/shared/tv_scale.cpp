#include "features/shared/tv_scale.h"

#include <QScreen>
#include <QtGui/private/qhighdpiscaling_p.h>
#include <qpa/qplatformscreen.h>

namespace tolvek::TvScale {

double factorFor(int pixelHeight)
{
    return pixelHeight > 0 ? double(pixelHeight) / kLogicalHeight : 1.0;
}

double factorFor(const QScreen *screen)
{
    const QPlatformScreen *platform = screen ? screen->handle() : nullptr;
    if (!platform)
        return 1.0;
    // The platform's own ratio (a desktop set to 200 %) is already applied; the rest comes from the factor.
    const qreal platformRatio = platform->devicePixelRatio() > 0 ? platform->devicePixelRatio() : 1.0;
    return factorFor(platform->geometry().height()) / platformRatio;
}

void apply(double factor)
{
    QHighDpiScaling::setGlobalFactor(factor > 0 ? factor : 1.0);
}

} // namespace tolvek::TvScale
