#pragma once

#include "core/utils/ordered_map.h"

#include <QString>

#include <optional>

namespace tolvek {

/// The synchronised files by name, each with its whole text, in the order they were listed.
using SyncFiles = OrderedMap<QString, QString>;

/// What a plain vault text holds.
struct VaultContent
{
    bool isJson = false; ///< the text decoded as JSON at all
    /// The text entries of its "files" object in their order; none unless the text is an object with a "files"
    /// object.
    std::optional<SyncFiles> files;
};

/// The plain text inside a vault blob: the compact JSON object {"v":1,"updatedAt":<ms>,"files":{<name>:<text>}}.
namespace VaultDocument {

QString text(const SyncFiles &files, qint64 updatedAtMs);
VaultContent read(const QString &plain);

} // namespace VaultDocument

} // namespace tolvek
