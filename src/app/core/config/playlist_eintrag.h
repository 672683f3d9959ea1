#pragma once

#include "core/config/geheimfach.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

#include <utility>

namespace tolvek {

/// One saved provider access: named text fields in the order they were set. "user", "pass" and "url" are sealed
/// in the file; each field is a `SealedValue` so that one that could not be opened is written back unchanged.
class PlaylistEintrag
{
public:
    /// The field's text; empty when missing.
    QString value(const QString &key) const;
    bool contains(const QString &key) const;
    /// Sets a field, keeping its position when it exists.
    void insert(const QString &key, SealedValue value);
    void remove(const QString &key);
    QStringList keys() const;
    /// The field as held; nullptr when missing.
    const SealedValue *field(const QString &key) const;

    /// Whether the field is sealed in the file.
    static bool istVersiegelt(const QString &key);

    /// An entry from the file, with the sealed fields still sealed: "id", "name", "host", "user", "pass" and
    /// "url" as text (missing gives ""), "kind" (missing gives "xtream"), "hidden" only when "1", and "dlmax",
    /// "hosts", "hostmode" and "hostshow" only when present and not empty.
    static PlaylistEintrag ausJson(const nlohmann::ordered_json &object);

    bool operator==(const PlaylistEintrag &other) const = default;

private:
    QList<std::pair<QString, SealedValue>> m_fields;
};

} // namespace tolvek
