/*
 * Holds the fields of one provider access in a list searched from the front, which keeps their
 * order and suits the handful of keys. Entries read from JSON go through the same insert as later
 * edits, so a key occurs at most once.
 */
#include "core/config/playlist_eintrag.h"

#include <nlohmann/json.hpp>

namespace tolvek {

namespace {

QString asText(const nlohmann::ordered_json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return {};
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    // Other JSON types become their JSON text, so a number 3 reads as "3" and true as "true".
    return QString::fromStdString(it->dump());
}

} // namespace

QString PlaylistEintrag::value(const QString &key) const
{
    const SealedValue *f = field(key);
    return f ? f->text() : QString();
}

bool PlaylistEintrag::contains(const QString &key) const
{
    return field(key) != nullptr;
}

void PlaylistEintrag::insert(const QString &key, SealedValue value)
{
    for (auto &entry : m_fields) {
        if (entry.first == key) {
            entry.second = std::move(value);
            return;
        }
    }
    // Appending may move the list's storage, so a pointer obtained from field() must not be kept
    // across an insert.
    m_fields.append({key, std::move(value)});
}

void PlaylistEintrag::remove(const QString &key)
{
    m_fields.removeIf([&key](const auto &entry) { return entry.first == key; });
}

QStringList PlaylistEintrag::keys() const
{
    QStringList out;
    for (const auto &entry : m_fields)
        out << entry.first;
    return out;
}

const SealedValue *PlaylistEintrag::field(const QString &key) const
{
    for (const auto &entry : m_fields) {
        if (entry.first == key)
            return &entry.second;
    }
    return nullptr;
}

bool PlaylistEintrag::istVersiegelt(const QString &key)
{
    return key == QStringLiteral("user") || key == QStringLiteral("pass") || key == QStringLiteral("url");
}

PlaylistEintrag PlaylistEintrag::ausJson(const nlohmann::ordered_json &object)
{
    PlaylistEintrag entry;
    for (const char *key : {"id", "name", "host", "user", "pass", "url"})
        entry.insert(QString::fromLatin1(key), asText(object, key));
    const auto kind = object.find("kind");
    const bool noKind = kind == object.end() || kind->is_null();
    entry.insert(QStringLiteral("kind"), noKind ? QStringLiteral("xtream") : asText(object, "kind"));
    // Compared as text, so both the number 1 and the string "1" count as hidden, while true gives
    // "true" and leaves the field out.
    if (asText(object, "hidden") == QStringLiteral("1"))
        entry.insert(QStringLiteral("hidden"), QStringLiteral("1"));
    for (const char *key : {"dlmax", "hosts", "hostmode", "hostshow"}) {
        const QString text = asText(object, key);
        if (!text.isEmpty())
            entry.insert(QString::fromLatin1(key), text);
    }
    return entry;
}

} // namespace tolvek
