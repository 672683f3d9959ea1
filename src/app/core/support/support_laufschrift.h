#pragma once

#include "core/utils/seam.h"

#include <QString>

namespace tolvek {

/// The support marquee. Plain default until the support screens exist: none is on screen.
class SupportLaufschrift : public Seam<SupportLaufschrift>
{
public:
    virtual ~SupportLaufschrift() = default;
    /// Shows `text` on the newest marquee; false when none is on screen.
    virtual bool zeigen(const QString &text)
    {
        Q_UNUSED(text);
        return false;
    }
};

} // namespace tolvek
