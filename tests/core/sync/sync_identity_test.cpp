/*
 * Derives vault ids and keys from the access settings and compares them with known answers shared
 * with other devices. There are three sources: the account key in syncKonto, the line made of user
 * name and password, and the legacy line that also includes the host. The account key is
 * normalised before use and takes precedence over the line when one is present. Sync is enabled
 * only if an access is configured and its source of identity is private.
 */
#include "core/config/app_settings.h"
#include "core/pairing/pairing_key.h"
#include "core/sync/sync_identity.h"
#include "known_answers.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace tolvek;
using test::knownHex;
using test::knownText;

namespace {

class SyncIdentityTest : public ::testing::Test
{
protected:
    void xtream(const QString &host, const QString &user, const QString &pass)
    {
        settings.sourceKind = SourceKind::xtream;
        settings.xtreamHost = host;
        settings.xtreamUsername = user;
        settings.xtreamPassword = pass;
    }

    // The identity reads these settings anew on each query, so a test changes a field and asks
    // again without building a new object. Settings must be declared first because the identity is
    // constructed from them.
    AppSettings settings;
    SyncIdentity identity{settings};
};

TEST_F(SyncIdentityTest, DerivesTheVaultsOfTheOtherDevices)
{
    xtream(knownText("legacy", "host"), knownText("line", "user"), knownText("line", "pass"));
    EXPECT_EQ(identity.line(), (VaultRef{knownText("line", "id"), knownHex("line", "key")}));
    EXPECT_EQ(identity.current(), identity.line()) << "without an account key the line vault is the current one";
    EXPECT_EQ(identity.legacyAccountKey(), knownText("legacy", "id"));
    EXPECT_NE(identity.legacyEncKey(), identity.lineEncKey());

    // Setting an account key adds a vault with its own id and key and leaves the line's vault
    // derivable, so data stored under the line can still be found.
    settings.syncKonto = knownText("account", "konto");
    EXPECT_EQ(identity.accountKey(), knownText("account", "id"));
    EXPECT_NE(identity.encKey(), identity.lineEncKey());
    EXPECT_EQ(identity.encKey().size(), 32);
    EXPECT_EQ(identity.lineAccountKey(), knownText("line", "id")) << "the line vault stays where it was";

    EXPECT_EQ(pairingKey(knownText("pair", "code")), knownHex("pair", "key"));
}

TEST_F(SyncIdentityTest, AnAccountKeyReachesOneVaultHoweverItIsTyped)
{
    // The text is put in capitals first and then stripped of whatever is not A-Z or 0-9. The order
    // matters: "straße-7" becomes "STRASSE-7" and then "STRASSE7", whereas stripping first would
    // lose the ß. "Ärger_über" loses Ä, the underscore and Ü, which leaves "RGERBER". If nothing
    // remains there is no identity, as opposed to an empty one.
    const struct
    {
        QString typed;
        std::optional<QString> identity;
    } cases[] = {
        {QStringLiteral("ABCD1234EFGH5678"), QStringLiteral("ABCD1234EFGH5678")},
        {QStringLiteral("  abcd-1234 efgh5678\t"), QStringLiteral("ABCD1234EFGH5678")},
        {QStringLiteral("straße-7"), QStringLiteral("STRASSE7")},
        {QStringLiteral("Ärger_über"), QStringLiteral("RGERBER")},
        {QStringLiteral(" - / "), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const auto &c : cases) {
        settings.syncKonto = c.typed;
        EXPECT_EQ(identity.identity(), c.identity) << c.typed.toStdString();
    }
    xtream(QStringLiteral("http://h"), QStringLiteral("u"), QStringLiteral("p"));
    settings.syncKonto = QStringLiteral("abcd-1234 efgh5678");
    EXPECT_EQ(identity.accountKey(), knownText("account", "id"));
}

TEST_F(SyncIdentityTest, TheLineIsTrimmedButTheLegacyLineIsTakenAsStored)
{
    // User and password are trimmed one by one before they are joined with "|", giving
    // "demo|secret" without the host. The legacy form joins host, user and password with their
    // blanks kept, so a stray blank leads to a different legacy vault.
    xtream(QStringLiteral(" http://tv.example.com"), QStringLiteral(" demo "), QStringLiteral("secret "));
    EXPECT_EQ(identity.lineId(), QStringLiteral("demo|secret"));
    EXPECT_EQ(identity.lineAccountKey(), knownText("line", "id"));
    EXPECT_EQ(identity.legacyLine(), QStringLiteral(" http://tv.example.com| demo |secret "));
    EXPECT_NE(identity.legacyAccountKey(), knownText("legacy", "id"));
}

TEST_F(SyncIdentityTest, EnabledOnlyForAConfiguredAccessWithSomethingPrivate)
{
    EXPECT_FALSE(identity.enabled()) << "nothing configured";
    settings.syncKonto = QStringLiteral("ABCD1234EFGH5678");
    EXPECT_FALSE(identity.enabled()) << "an account key alone is no access";

    settings.syncKonto = QString();
    settings.sourceKind = SourceKind::m3u;
    settings.m3uUrl = QStringLiteral("http://list.example/a.m3u");
    EXPECT_FALSE(identity.enabled()) << "a playlist's line identity is only \"|\": strangers would share it";
    settings.syncKonto = QStringLiteral("abcd-1234");
    EXPECT_TRUE(identity.enabled());

    // The account key is cleared again so that the line alone has to make the access private.
    settings.syncKonto = QString();
    settings.sourceKind = SourceKind::stalker;
    settings.xtreamHost = QStringLiteral("http://portal.example");
    settings.xtreamUsername = QStringLiteral("00:1A:79:00:00:01");
    EXPECT_TRUE(identity.enabled()) << "a portal's MAC address is the line";
    xtream(QStringLiteral("http://h"), QStringLiteral("demo"), QStringLiteral("secret"));
    EXPECT_TRUE(identity.enabled());
}

TEST(SyncIdentityNewAccountTest, IsTwentyFourBase32SymbolsThatSurviveNormalising)
{
    const QString first = SyncIdentity::neuesKonto();
    const QString second = SyncIdentity::neuesKonto();
    // The base32 alphabet has only capitals and the digits 2 to 7, which normalising leaves
    // untouched, so a generated key and the same key typed by hand lead to one vault.
    static const QRegularExpression base32(QStringLiteral("^[A-Z2-7]{24}$"));
    EXPECT_TRUE(base32.match(first).hasMatch()) << first.toStdString();
    EXPECT_NE(first, second);
    EXPECT_EQ(SyncIdentity::normalizedAccount(first), first);
}

} // namespace
