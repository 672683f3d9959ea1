#include "core/metadata/stream_quality.h"

namespace tolvek {

QString StreamQuality::resolution() const
{
    if (height < 1)
        return {};
    return QString::number(height) + (interlaced.value_or(false) ? u'i' : u'p');
}

QString StreamQuality::rateLabel() const
{
    if (kbps <= 0)
        return {};
    return QString::number(kbps / 1000.0, 'f', 1) + QStringLiteral(" Mbit/s");
}

} // namespace tolvek
