/*
 * Remembers one stream id per group key in a table that is mirrored to a JSON object of key and
 * number. Lookups read memory only; remember and forget change memory first and then save. Loading
 * lays the entries already in memory over those of the file.
 */
#include "core/metadata/variant_memory.h"

#include "core/utils/json_values.h"

#include <nlohmann/json.hpp>

namespace tolvek {

namespace {

using GuteVarianten = LinkedHash<QString, qint64>;

std::optional<GuteVarianten> gutLesen(const QString &text)
{
    const nlohmann::ordered_json json = nlohmann::ordered_json::parse(text.toStdString(), nullptr, false);
    if (!json.is_object())
        return std::nullopt;
    GuteVarianten gut;
    // Values that give no number are left out, while the other entries still count.
    for (const auto &[name, wert] : json.items())
        if (const std::optional<qint64> id = jsonTruncated(wert))
            gut.insert(QString::fromStdString(name), *id);
    return gut;
}

QString gutSchreiben(const GuteVarianten &gut)
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    for (const auto &[key, id] : gut)
        json[key.toStdString()] = id;
    return QString::fromStdString(json.dump());
}

} // namespace

VariantMemory::VariantMemory()
    : m_file(
          QStringLiteral("good_variants.json"),
          [this](const QString &text) -> std::function<void()> {
              // Text that is no JSON object yields an empty function, so the table in memory stays
              // untouched.
              std::optional<GuteVarianten> gelesen = gutLesen(text);
              if (!gelesen)
                  return {};
              return [this, gelesen = std::move(*gelesen)]() mutable {
                  // What played well while the file was read is newer than the file.
                  for (const auto &[key, id] : m_gut)
                      gelesen.insert(key, id);
                  m_gut = std::move(gelesen);
              };
          },
          [this] { return [kopie = m_gut] { return gutSchreiben(kopie); }; })
{}

VariantMemory::~VariantMemory() = default;

QCoro::Task<> VariantMemory::init()
{
    return m_file.load();
}

qint64 VariantMemory::goodFor(const QString &key) const
{
    const qint64 *id = m_gut.find(key);
    return id ? *id : 0;
}

QCoro::Task<> VariantMemory::remember(QString key, qint64 streamId)
{
    // A stream that plays well again under the same key changes nothing, so the file is not
    // written for it.
    const qint64 *id = m_gut.find(key);
    if (key.isEmpty() || (id && *id == streamId))
        co_return;
    m_gut.insert(key, streamId);
    co_await m_file.save();
}

QCoro::Task<> VariantMemory::forget(QString key)
{
    // Saves only when an entry was really removed; an unknown key costs no write.
    if (!m_gut.remove(key))
        co_return;
    co_await m_file.save();
}

} // namespace tolvek
