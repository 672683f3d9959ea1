#pragma once

#include <QLibrary>

namespace tolvek {

/// Resolves the function `name` of a library loaded on first use into `into`; false when the library lacks it.
template <class F> bool resolveFunction(QLibrary &library, const char *name, F &into)
{
    into = reinterpret_cast<F>(library.resolve(name));
    return into != nullptr;
}

} // namespace tolvek
