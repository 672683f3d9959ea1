#pragma once

#include "core/utils/seam.h"

#include <QCoro/QCoroTask>
#include <functional>

namespace tolvek {

/// The panic wipe. Plain default until the support subsystem exists: it keeps its callback and never wipes.
class Panik : public Seam<Panik>
{
public:
    virtual ~Panik() = default;
    virtual void start() {}
    /// Awaited as the last step of a wipe.
    void setNachLoeschen(std::function<QCoro::Task<>()> callback) { m_nachLoeschen = std::move(callback); }

protected:
    std::function<QCoro::Task<>()> m_nachLoeschen;
};

} // namespace tolvek
