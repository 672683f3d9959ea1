#pragma once

#include "core/utils/seam.h"

#include <QCoro/QCoroTask>
namespace tolvek {

/// Genres of films and series. Plain default until the metadata subsystem exists: none known.
class GenreCache : public Seam<GenreCache>
{
public:
    virtual ~GenreCache() = default;
    virtual QCoro::Task<> init() { co_return; }
};

} // namespace tolvek
