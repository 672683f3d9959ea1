#pragma once

#include "core/utils/async_mutex.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace tolvek {

/// The identifier of this installation towards the maker's server, kept in "device.id" in the support folder.
/// It is made once, on the first call of an installation, from 128 random bits (32 lower-case hexadecimal digits),
/// so that nobody can guess it; an installation keeps the one it has, whatever its form, because the server knows
/// it. Every client that sends it reads it here, so that all of them send the same one. For the interface thread.
class GeraeteKennung
{
public:
    static GeraeteKennung &instance();

    /// The stored identifier; when none is stored yet, a random one is made and kept. Calls that overlap wait for
    /// each other, so only one of them makes it.
    QCoro::Task<QString> lesen();

private:
    std::shared_ptr<AsyncMutex> m_folge = std::make_shared<AsyncMutex>();
    /// The file the remembered identifier belongs to: another support folder has one of its own.
    QString m_pfad;
    std::optional<QString> m_kennung;
};

} // namespace tolvek
