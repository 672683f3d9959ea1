#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <optional>

namespace tolvek {

/// One section of the update manifest as read, before any check. Values of the wrong type read as missing:
/// numbers as 0 (fractions cut off), texts as empty, "mandatory" as false unless it is the JSON value true.
struct ManifestAbschnitt
{
    qint64 versionCode = 0;
    QString version;
    QString url;
    QString sha256;
    QString changelog;
    bool mandatory = false;
    qint64 rolloutStart = 0;
    qint64 rolloutHours = 0;
};

/// The sections of "/version.json" that are objects, by name; none when the JSON is not an object. Throws a
/// std::exception when the text is not JSON.
std::optional<QHash<QString, ManifestAbschnitt>> leseManifest(const QByteArray &text);

} // namespace tolvek
