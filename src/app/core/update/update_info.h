#pragma once

#include <QDateTime>
#include <QString>

namespace tolvek {

/// One usable entry of the update manifest.
struct UpdateInfo
{
    QString version;        ///< shown to the user; empty when the entry has none
    qint64 versionCode = 0; ///< build number, above 0
    QString url;            ///< the installer, always "https://"
    QString changelog;
    bool mandatory = false;
    QString sha256; ///< 64 lower-case hexadecimal digits

    bool operator==(const UpdateInfo &) const = default;
};

/// A newer entry that waits for this device's turn in the staged rollout.
struct UpdatePending
{
    QDateTime dueAt;
    UpdateInfo info;

    bool operator==(const UpdatePending &) const = default;
};

} // namespace tolvek
