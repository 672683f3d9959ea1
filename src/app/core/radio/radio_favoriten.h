#pragma once

#include <QCoro/QCoroTask>

namespace tolvek {

/// Turns the active profile's radio favourites of older versions into own stations in the group "Favoriten", while
/// the profile has no own station: the directory is asked for the first 60 of them. The favourites stay as they
/// are. The number of stations taken over.
QCoro::Task<int> radioFavoritenUebernehmen();

} // namespace tolvek
