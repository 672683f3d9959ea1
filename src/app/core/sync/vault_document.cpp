/*
 * Converts between a set of named texts and the JSON text kept in the vault. Reading reports
 * malformed input in its result and keeps text that is no JSON apart from JSON without a usable
 * file table.
 */
#include "core/sync/vault_document.h"

#include <nlohmann/json.hpp>

namespace tolvek {

using Json = nlohmann::ordered_json;

QString VaultDocument::text(const SyncFiles &files, qint64 updatedAtMs)
{
    Json entries = Json::object();
    for (const auto &[name, content] : files)
        entries[name.toStdString()] = content.toStdString();
    Json document = Json::object();
    document["v"] = 1;
    document["updatedAt"] = updatedAtMs;
    document["files"] = std::move(entries);
    // The replace handler substitutes invalid UTF-8, where the default one would throw.
    return QString::fromStdString(document.dump(-1, ' ', false, Json::error_handler_t::replace));
}

VaultContent VaultDocument::read(const QString &plain)
{
    const Json document = Json::parse(plain.toStdString(), nullptr, false);
    if (document.is_discarded())
        return {};
    VaultContent content{true, std::nullopt};
    if (!document.is_object())
        return content;
    const auto found = document.find("files");
    if (found == document.end() || !found->is_object())
        return content;
    SyncFiles files;
    // Entries that are not strings are dropped: {"a":"x","b":1} yields only a.
    for (const auto &[name, value] : found->items())
        if (value.is_string())
            files.insert(QString::fromStdString(name), QString::fromStdString(value.get<std::string>()));
    content.files = std::move(files);
    return content;
}

} // namespace tolvek
