/*
 * Converts VPN accesses between their stored JSON and the in-memory profile, and reads the server
 * out of the configuration text. Reading is strict about the id and the configuration, without
 * which there is no profile, and falls back to defaults elsewhere. The timestamp and the tombstone
 * flag have readers of their own that work on the raw object, so they can be asked without
 * building a profile.
 */
#include "core/vpn/vpn_profile.h"

#include "core/utils/json_values.h"

#include <QRegularExpression>

#include <nlohmann/json.hpp>

namespace tolvek {

namespace {

using Json = nlohmann::ordered_json;

constexpr int kDefaultPort = 1194;

} // namespace

QString vpnModeName(VpnMode mode)
{
    switch (mode) {
    case VpnMode::fixed:
        return QStringLiteral("fixed");
    case VpnMode::priority:
        return QStringLiteral("priority");
    case VpnMode::fastest:
        break;
    }
    return QStringLiteral("fastest");
}

VpnMode vpnModeFrom(const Json &value)
{
    // Compares with the names that `vpnModeName` writes, so reading and writing cannot drift
    // apart. The match is exact: "Fixed" gives `fastest`.
    for (const VpnMode mode : {VpnMode::fastest, VpnMode::fixed, VpnMode::priority})
        if (value.is_string() && QString::fromStdString(value.get<std::string>()) == vpnModeName(mode))
            return mode;
    return VpnMode::fastest;
}

std::optional<VpnProfile> VpnProfile::fromJson(const Json &value)
{
    if (!value.is_object())
        return std::nullopt;
    const auto id = value.find("id");
    const auto ovpn = value.find("ovpn");
    if (id == value.end() || !id->is_string() || ovpn == value.end() || !ovpn->is_string())
        return std::nullopt;
    VpnProfile profile;
    profile.id = QString::fromStdString(id->get<std::string>());
    profile.name = jsonText(value, "name");
    // A name that is missing or only blanks would leave the access without a visible label.
    if (profile.name.trimmed().isEmpty())
        profile.name = QStringLiteral("VPN");
    profile.ovpn = QString::fromStdString(ovpn->get<std::string>());
    profile.username = jsonText(value, "username");
    profile.password = jsonText(value, "password");
    profile.at = atOf(value);
    profile.del = delOf(value);
    return profile;
}

qint64 VpnProfile::atOf(const Json &object)
{
    const auto at = object.find("at");
    return at != object.end() ? jsonTruncated(*at).value_or(0) : 0;
}

bool VpnProfile::delOf(const Json &object)
{
    return jsonIsTrue(object, "del");
}

Json VpnProfile::toJson() const
{
    Json out = Json::object();
    out["id"] = id.toStdString();
    out["name"] = name.toStdString();
    out["ovpn"] = ovpn.toStdString();
    out["username"] = username.toStdString();
    out["password"] = password.toStdString();
    out["at"] = at;
    // Left out when false; `delOf` reads a missing key as false, so the round trip holds.
    if (del)
        out["del"] = true;
    return out;
}

std::optional<VpnEndpoint> VpnProfile::endpoint() const
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    for (const QString &raw : ovpn.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        // The blank in the prefix keeps out other directives such as "remote-cert-tls".
        if (!line.startsWith(QLatin1String("remote ")))
            continue;
        const QStringList tokens = line.split(blanks, Qt::SkipEmptyParts);
        if (tokens.size() < 2)
            continue;
        bool ok = false;
        const int port = tokens.size() > 2 ? tokens[2].toInt(&ok) : 0;
        // "remote host 443 udp" gives port 443; "remote host" and "remote host udp" give 1194, the
        // latter because "udp" does not parse as a number.
        return VpnEndpoint{tokens[1], ok ? port : kDefaultPort};
    }
    return std::nullopt;
}

} // namespace tolvek
