#pragma once

#include "core/utils/seam.h"

#include <QString>
#include <functional>

namespace tolvek {

/// The live-score ticker. Plain default until the sport subsystem exists: it keeps its display callback
/// and shows nothing.
class SportTicker : public Seam<SportTicker>
{
public:
    virtual ~SportTicker() = default;
    void setAnzeige(std::function<void(const QString &)> anzeige) { m_anzeige = std::move(anzeige); }
    virtual void starten() {}

protected:
    std::function<void(const QString &)> m_anzeige;
};

} // namespace tolvek
