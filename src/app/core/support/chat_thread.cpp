/*
 * Turns the server's list answer into inbox rows and decides which lines are close to expiry. A
 * missing or unreadable expiry becomes 0, which the expiry test takes as no expiry known.
 */
#include "core/support/chat_thread.h"

#include "core/support/support_http.h"
#include "core/utils/json_values.h"

#include <nlohmann/json.hpp>

namespace tolvek {

namespace {

using Json = nlohmann::ordered_json;

constexpr qint64 kTag = 86'400;

qint64 zahl(const Json &objekt, const char *schluessel)
{
    const auto wert = objekt.find(schluessel);
    return wert != objekt.end() ? jsonTruncated(*wert).value_or(0) : 0;
}

} // namespace

// With jetzt at 1'000'000, an expiry of 1'691'199 is 691'199 seconds away, 7 whole days, and
// counts as soon; one second more makes 8 days and does not.
bool ChatThread::expiringSoon(qint64 jetzt) const
{
    // Whole days rounded toward zero: 7 days and 23 hours still count as 7; a past expiry counts as soon.
    return expiresAt >= 1 && (expiresAt - jetzt) / kTag <= kBaldTage;
}

std::optional<QList<ChatThread>> ChatThread::ausAntwort(const QByteArray &body)
{
    const std::optional<Json> gelesen = supportObjekt(body);
    if (!gelesen)
        return std::nullopt;
    const Json &antwort = *gelesen;
    QList<ChatThread> threads;
    const auto liste = antwort.find("threads");
    if (liste == antwort.end() || !liste->is_array())
        return threads;
    for (const Json &eintrag : *liste) {
        if (!eintrag.is_object())
            continue;
        ChatThread thread;
        thread.accountKey = jsonText(eintrag, "account_key");
        thread.displayName = jsonText(eintrag, "display_name");
        thread.expiresAt = zahl(eintrag, "expires_at");
        thread.lastBody = jsonText(eintrag, "last_body");
        // Clamped while still 64 bits wide, so the narrowing to int cannot overflow: -3 becomes 0
        // and 5'000'000 becomes 1'000'000.
        thread.unread = int(std::clamp<qint64>(zahl(eintrag, "unread"), 0, 1'000'000));
        threads.append(std::move(thread));
    }
    return threads;
}

} // namespace tolvek
