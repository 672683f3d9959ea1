/*
 * Checks two functions on OpenVPN configurations: one describes in a single line what is missing
 * or odd, the other prepares the text for the engine. The findings are compared as whole strings,
 * so their wording and order are fixed.
 */
#include "core/vpn/vpn_pruefung.h"

#include <gtest/gtest.h>

using namespace tolvek;

namespace {

// Has a remote line, an auth line and a closed CA block, so together with a user and password it
// yields no finding.
const QString kVoll = QStringLiteral("client\nremote vpn.example.net 1194\nauth-user-pass\n<ca>\nMIIB\n</ca>\n");

TEST(VpnPruefungTest, NamesWhatIsMissingOrOddInItsOrder)
{
    // Findings are joined by commas. A user without an auth line and password gives two, the line
    // first and the password second; an auth line naming a file gives just the one about the file.
    const struct
    {
        const char *name;
        QString config;
        QString user;
        QString password;
        QString befund;
    } faelle[] = {
        {"complete", kVoll, "anna", "geheim", "Konfiguration vollständig"},
        {"no remote line, no CA", "client\n", "", "", "keine remote-Zeile, kein CA-Zertifikat"},
        {"user without auth line and password", "remote a 1\nca ca.crt\n", "anna", "",
         "auth-user-pass fehlt (wird ergänzt), Passwort leer"},
        {"auth line naming a file", "remote a 1\nca ca.crt\n  auth-user-pass /etc/zugang.txt \n", "", "",
         "auth-user-pass zeigt auf eine Datei (/etc/zugang.txt)"},
        {"credentials asked, none given", "remote a 1\nca ca.crt\nauth-user-pass\n", "", "",
         "verlangt Zugangsdaten, es sind keine eingetragen"},
        {"closing tag glued to the certificate", "remote a 1\n<ca>\nMIIB</ca>\n", "", "",
         "</ca> klebt an der Zeile davor (wird gerichtet)"},
        {"tags missing", "remote a 1\nca x\n<cert>\nMIIB\n</key>\n", "", "", "</cert> fehlt, <key> fehlt"},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(vpnPruefung(f.config, f.user, f.password), f.befund);
    }
}

TEST(VpnPruefungTest, VorbereitenPutsTagsOnLinesOfTheirOwnAndAddsTheAuthLineForAUser)
{
    // Output ends with a line break even if the input did not. Blank lines at the end go before
    // auth-user-pass is added, and an existing auth line, even one naming a file, prevents a
    // second.
    const struct
    {
        const char *name;
        QString config;
        QString user;
        QString ergebnis;
    } faelle[] = {
        {"glued tags", "remote a 1\n<ca>MIIB</ca><tls-crypt>\nK\n</tls-crypt>", "",
         "remote a 1\n<ca>\nMIIB\n</ca>\n<tls-crypt>\nK\n</tls-crypt>\n"},
        {"a user adds the line", "remote a 1\n\n \n", "anna", "remote a 1\nauth-user-pass\n"},
        {"a file line stays", "remote a 1\nauth-user-pass pw.txt", "anna", "remote a 1\nauth-user-pass pw.txt\n"},
        {"no user, no line", "remote a 1\n", "", "remote a 1\n"},
        {"line breaks of Windows stay", "<key>\r\nK\r\n</key>\r\n", "", "<key>\r\nK\r\n</key>\r\n"},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(vpnVorbereiten(f.config, f.user), f.ergebnis);
    }
}

} // namespace
