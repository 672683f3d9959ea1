/*
 * Checks that three functions on server addresses agree: one normalises or rejects, one tells
 * whether an address is valid, one repairs it.
 */
#include "core/utils/server_url.h"

#include <gtest/gtest.h>

using namespace tolvek;

TEST(ServerUrl, NormalisesOrRejects)
{
    struct Case
    {
        QString in;
        std::optional<QString> out;
    };
    // A missing scheme becomes http; outer blanks and trailing slashes go, letter case stays.
    const Case cases[] = {
        {QStringLiteral("  tv.example:8080// "), QStringLiteral("http://tv.example:8080")},
        {QStringLiteral("HTTPS://TV.Example/path/"), QStringLiteral("HTTPS://TV.Example/path")},
        {QStringLiteral("http://10.0.0.1"), QStringLiteral("http://10.0.0.1")},
        {QStringLiteral("ftp://x"), std::nullopt},
        {QStringLiteral("http://"), std::nullopt},
        {QStringLiteral("   "), std::nullopt},
        {QStringLiteral("http://a b.example"), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.in.toStdString());
        EXPECT_EQ(normalizeServerUrl(c.in), c.out);
        EXPECT_EQ(istServerUrlGueltig(c.in), c.out.has_value());
        // A rejected address comes back from the repair unchanged.
        EXPECT_EQ(repariereServerUrl(c.in), c.out.value_or(c.in));
    }
}
