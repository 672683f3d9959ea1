/*
 * Checks the validation of the setup form as a plain function, without a screen or a network.
 * Small builders make the input for each source kind, pruefeSetup() judges it, and the result
 * holds one error for each field. The tables show which fields count for a kind and which are
 * passed over because they are hidden.
 */
#include "features/startup/setup_pruefung.h"

#include <gtest/gtest.h>

using namespace tolvek;

namespace {

// Leaves the kind at its default and fills in a user and a password, so a case that names just a
// server can fail on the server alone.
SetupEingaben xtream(const char *server, const char *user = "u", const char *password = "p")
{
    SetupEingaben e;
    e.server = QString::fromUtf8(server);
    e.user = QString::fromUtf8(user);
    e.password = QString::fromUtf8(password);
    return e;
}

SetupEingaben m3u(const char *adresse)
{
    SetupEingaben e;
    e.art = SourceKind::m3u;
    e.m3u = QString::fromUtf8(adresse);
    return e;
}

SetupEingaben stalker(const char *mac, const char *server = "portal.example")
{
    SetupEingaben e;
    e.art = SourceKind::stalker;
    e.mac = QString::fromUtf8(mac);
    e.server = QString::fromUtf8(server);
    return e;
}

} // namespace

// Every field the kind shows is checked at once; fields of other kinds never stop Next.
TEST(SetupPruefung, ChecksTheFieldsOfTheKindShown)
{
    // Stands for "no error" in the expected results, whose order is server, mac, user, password,
    // m3u. An empty {} expects no error anywhere.
    constexpr SetupFehler K = SetupFehler::keiner;
    const struct
    {
        const char *name;
        SetupEingaben eingaben;
        SetupPruefung erwartet;
    } faelle[] = {
        {"complete xtream", xtream("server.example:8080"), {}},
        {"nothing typed",
         xtream("  ", " ", ""),
         {SetupFehler::serverFehlt, K, SetupFehler::userFehlt, SetupFehler::passwortFehlt, K}},
        {"a scheme without host", xtream("http://"), {SetupFehler::serverUnlesbar, K, K, K, K}},
        {"another scheme", xtream("ftp://server.example"), {SetupFehler::serverUnlesbar, K, K, K, K}},
        {"an https address", xtream("https://server.example"), {}},
        {"m3u in capitals", m3u("HTTP://server.example/liste.m3u"), {K, K, K, K, SetupFehler::m3uOhneHttp}},
        {"m3u empty", m3u("   "), {K, K, K, K, SetupFehler::m3uFehlt}},
        {"m3u trimmed", m3u("  https://server.example/liste.m3u "), {}},
        {"mac with dashes in lower case", stalker("00-1a-79-12-34-56"), {}},
        {"mac with colons", stalker("00:1A:79:12:34:56"), {}},
        {"twelve bare digits", stalker("001A79123456"), {K, SetupFehler::macFalsch, K, K, K}},
        {"portal missing", stalker("00:1A:79:12:34:56", ""), {SetupFehler::serverFehlt, K, K, K, K}},
        {"user and password of another kind",
         [] {
             // The playlist address is valid, while the server text would be refused as unreadable
             // in the Xtream form. The case passes because the playlist kind does not look at it.
             SetupEingaben e = m3u("http://server.example/liste.m3u");
             e.server = QStringLiteral("http://");
             return e;
         }(),
         {}},
    };
    for (const auto &f : faelle) {
        const SetupPruefung p = pruefeSetup(f.eingaben);
        EXPECT_EQ(p.server, f.erwartet.server) << f.name;
        EXPECT_EQ(p.mac, f.erwartet.mac) << f.name;
        EXPECT_EQ(p.user, f.erwartet.user) << f.name;
        EXPECT_EQ(p.password, f.erwartet.password) << f.name;
        EXPECT_EQ(p.m3u, f.erwartet.m3u) << f.name;
        // Follows from the five fields: with one error set ok() must be false, with none it must
        // be true.
        EXPECT_EQ(p.ok(), f.erwartet.ok()) << f.name;
    }
}

// A brand's fixed server has no field to check; a sealed line shows no Xtream fields at all.
TEST(SetupPruefung, FixedServerAndSealedLineSkipTheirHiddenFields)
{
    SetupEingaben fest = xtream("");
    // The empty server would otherwise count as missing.
    fest.lockDomain = true;
    EXPECT_TRUE(pruefeSetup(fest).ok());
    // The lock excuses the server alone; user and password are still typed by hand and still
    // required.
    fest.user.clear();
    EXPECT_EQ(pruefeSetup(fest).user, SetupFehler::userFehlt);

    // All three fields are empty, which gives three errors in an ordinary Xtream form and none
    // here.
    SetupEingaben versiegelt = xtream("", "", "");
    versiegelt.lineVerborgen = true;
    EXPECT_TRUE(pruefeSetup(versiegelt).ok());
}
