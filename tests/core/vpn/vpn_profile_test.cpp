/*
 * Checks how a VPN profile is read from JSON, written back, searched for its endpoint, and how
 * mode names are mapped. Reading is strict about id and configuration and lenient about the other
 * fields, which fall back to defaults.
 */
#include "core/vpn/vpn_profile.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace tolvek;
using Json = nlohmann::ordered_json;

namespace {

TEST(VpnProfileTest, ReadsOnlyEntriesWithTextIdAndConfiguration)
{
    // A wrong type is not converted: the number 7 as id rejects the entry just as a missing field
    // does.
    const struct
    {
        const char *json;
        bool read;
    } cases[] = {
        {R"({"id":"a","ovpn":"remote x"})", true},
        {R"({"id":7,"ovpn":"remote x"})", false},
        {R"({"id":"a"})", false},
        {R"({"id":"a","ovpn":null})", false},
        {R"(["a"])", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(VpnProfile::fromJson(Json::parse(c.json)).has_value(), c.read) << c.json;
}

TEST(VpnProfileTest, ReadingRulesAndTheFileForm)
{
    const std::optional<VpnProfile> odd = VpnProfile::fromJson(Json::parse(
        R"({"del":1,"at":1700000000123.9,"password":5,"username":"u","ovpn":"cfg","name":"  ","id":"a","x":1})"));
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->name, QStringLiteral("VPN")) << "a blank name";
    EXPECT_EQ(odd->at, 1700000000123) << "the fraction dropped";
    EXPECT_EQ(odd->password, QString());
    EXPECT_FALSE(odd->del) << "only true is a tombstone";
    // The dump is compared as text, so the order of the keys is part of the file form. The unknown
    // "x" is dropped, and "del" is written only when true.
    EXPECT_EQ(odd->toJson().dump(),
              R"({"id":"a","name":"VPN","ovpn":"cfg","username":"u","password":"","at":1700000000123})");

    // An empty configuration is still text, so the entry is read. The time "5" is text and not a
    // number, so it becomes 0.
    const std::optional<VpnProfile> gone =
        VpnProfile::fromJson(Json::parse(R"({"id":"b","ovpn":"","name":" Büro ","at":"5","del":true})"));
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->name, QStringLiteral(" Büro ")) << "kept untrimmed";
    EXPECT_EQ(gone->at, 0);
    EXPECT_EQ(gone->toJson().dump(),
              R"({"id":"b","name":" Büro ","ovpn":"","username":"","password":"","at":0,"del":true})");
    EXPECT_EQ(VpnProfile::fromJson(gone->toJson()), gone);
}

TEST(VpnProfileTest, TheEndpointIsTheFirstRemoteLine)
{
    // Leading blanks, tabs and Windows line ends are tolerated, and a missing or non-numeric port
    // becomes 1194. A comment, a longer word such as remote-random, or a remote without a host
    // gives no endpoint.
    const struct
    {
        const char *ovpn;
        std::optional<VpnEndpoint> endpoint;
    } cases[] = {
        {"client\n  remote vpn.example.net 443 udp\nremote b.example 1195", VpnEndpoint{"vpn.example.net", 443}},
        {"remote vpn.example.net", VpnEndpoint{"vpn.example.net", 1194}},
        {"remote vpn.example.net x", VpnEndpoint{"vpn.example.net", 1194}},
        {"remote   vpn.example.net\t\t1196\r\n", VpnEndpoint{"vpn.example.net", 1196}},
        {"# remote vpn.example.net 443\nproto udp", std::nullopt},
        {"remote-random\nremote ", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &c : cases) {
        VpnProfile profile;
        profile.ovpn = QString::fromUtf8(c.ovpn);
        EXPECT_EQ(profile.endpoint(), c.endpoint) << c.ovpn;
    }
}

TEST(VpnProfileTest, ModesByName)
{
    EXPECT_EQ(vpnModeFrom(Json("priority")), VpnMode::priority);
    EXPECT_EQ(vpnModeFrom(Json("fixed")), VpnMode::fixed);
    // Unknown names and values that are not text fall back to fastest.
    EXPECT_EQ(vpnModeFrom(Json("turbo")), VpnMode::fastest);
    EXPECT_EQ(vpnModeFrom(Json(2)), VpnMode::fastest);
    EXPECT_EQ(vpnModeName(VpnMode::priority), QStringLiteral("priority"));
}

} // namespace
