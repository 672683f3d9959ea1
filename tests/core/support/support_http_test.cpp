/*
 * Checks how support answers are read as JSON and how requests to the support endpoints are put
 * together. One table runs the same bodies through the three readers, because each of them asks
 * more of the text than the one before.
 */
#include "core/support/support_http.h"

#include <gtest/gtest.h>

using namespace tolvek;

namespace {

TEST(SupportHttpTest, ReadsOnlyObjectsThatNestWithinTheDepth)
{
    // These nine arrays sit inside the object of the last case, which makes ten levels and exceeds
    // the default depth.
    const QByteArray tief = QByteArray(9, '[') + QByteArray(9, ']');
    struct Fall
    {
        QByteArray body;
        bool json;   // read at all (not too deep)
        bool objekt; // read as an object
        bool bestaetigt;
    };
    const Fall faelle[] = {
        {R"({"ok":true})", true, true, true},
        {R"({"ok":"true"})", true, true, false},
        {R"({"ok":false})", true, true, false},
        {R"([{"ok":true}])", true, false, false},
        {"kein json", true, false, false},
        {"", true, false, false},
        {"{\"a\":" + tief + ",\"ok\":true}", false, false, false},
    };
    for (const Fall &fall : faelle) {
        SCOPED_TRACE(fall.body.toStdString());
        EXPECT_EQ(supportJson(fall.body).has_value(), fall.json);
        EXPECT_EQ(supportObjekt(fall.body).has_value(), fall.objekt);
        EXPECT_EQ(supportBestaetigt(fall.body), fall.bestaetigt);
    }
    // Text that does not parse still gives a value, a discarded one; an empty result stands for
    // too much depth.
    EXPECT_TRUE(supportJson("kein json")->is_discarded());
    // The object counts as a level itself: with its two arrays it needs 3, so a depth of 2 refuses
    // it.
    EXPECT_TRUE(supportObjekt(R"({"a":[[1]]})", 3).has_value());
    EXPECT_FALSE(supportObjekt(R"({"a":[[1]]})", 2).has_value());
}

TEST(SupportHttpTest, BuildsTheRequestOfAnEndpointAndAction)
{
    const HttpRequest ohne = supportAnfrage(QStringLiteral("/chat.php"), "GET", {}, 512);
    EXPECT_EQ(ohne.path, QStringLiteral("/chat.php"));
    EXPECT_EQ(ohne.method, QByteArray("GET"));
    EXPECT_EQ(ohne.maxBodyBytes, 512);
    EXPECT_TRUE(ohne.query.isEmpty());

    const HttpRequest post =
        supportPost(QStringLiteral("/remote.php"), QStringLiteral("poll"), nlohmann::ordered_json{{"key", "k"}}, 64);
    EXPECT_EQ(post.method, QByteArray("POST"));
    EXPECT_EQ(post.query.queryItemValue(QStringLiteral("do")), QStringLiteral("poll"));
    EXPECT_EQ(post.body, QByteArray(R"({"key":"k"})"));
    EXPECT_EQ(post.maxBodyBytes, 64);
}

} // namespace
