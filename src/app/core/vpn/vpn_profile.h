#pragma once

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>

namespace tolvek {

/// How the accesses to try are chosen; stored by name.
enum class VpnMode { fastest, fixed, priority };

QString vpnModeName(VpnMode mode);
/// The mode of that name; `fastest` for any other value.
VpnMode vpnModeFrom(const nlohmann::ordered_json &value);

/// The server an OpenVPN configuration names.
struct VpnEndpoint
{
    QString host;
    int port = 1194;

    bool operator==(const VpnEndpoint &) const = default;
};

/// One VPN access: an OpenVPN configuration with its credentials. In memory the password is always the plain
/// one; `at` is the time of the last change, -1 while the stored password cannot be opened on this device.
struct VpnProfile
{
    QString id;
    QString name;
    QString ovpn;
    QString username;
    QString password;
    qint64 at = 0;
    bool del = false; ///< a tombstone: removed, kept so that the removal reaches the other devices

    /// A profile only from an object whose "id" and "ovpn" are texts.
    static std::optional<VpnProfile> fromJson(const nlohmann::ordered_json &value);
    /// The keys in file order; "del" only for a tombstone.
    nlohmann::ordered_json toJson() const;
    /// The "at" of a profile object: any number with its fraction dropped; 0 when missing or not a number.
    static qint64 atOf(const nlohmann::ordered_json &object);
    /// Whether a profile object is a tombstone: "del" is exactly true.
    static bool delOf(const nlohmann::ordered_json &object);
    /// The first "remote" line's host and port (1194 when it names none or no number); none without one.
    std::optional<VpnEndpoint> endpoint() const;

    bool operator==(const VpnProfile &) const = default;
};

} // namespace tolvek
