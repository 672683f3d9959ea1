/*
 * Asks `ordnerInhalt` for no extensions, so it gathers no files, and hands on the folders alone.
 */
#include "core/storage/unterordner.h"

#include "core/storage/ordner_inhalt.h"

namespace tolvek {

std::optional<QStringList> unterordner(const QString &ordner)
{
    std::optional<OrdnerInhalt> inhalt = ordnerInhalt(ordner, {});
    if (!inhalt)
        return std::nullopt;
    return std::move(inhalt->ordner);
}

} // namespace tolvek
