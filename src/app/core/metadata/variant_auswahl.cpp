/*
 * Keeps two tables per group key, the excluded streams and the hand pick, and mirrors them to a
 * JSON file. Queries read only memory. A change goes into memory first and is then saved, and a
 * change that alters nothing is not written. Loading merges the file into what memory already
 * holds.
 */
#include "core/metadata/variant_auswahl.h"

#include "core/utils/json_values.h"

#include <nlohmann/json.hpp>

namespace tolvek {

namespace {

std::optional<VariantAuswahl::Stand> auswahlLesen(const QString &text)
{
    // With exceptions off, broken text gives a discarded value, which is no object, so it ends in
    // nullopt like any other non-object.
    const nlohmann::ordered_json json = nlohmann::ordered_json::parse(text.toStdString(), nullptr, false);
    if (!json.is_object())
        return std::nullopt;
    VariantAuswahl::Stand stand;
    // Entries of the wrong shape are skipped one by one, so a bad group does not cost the others.
    // For example {"a":{"aus":[5,5,7],"wahl":7},"b":3} gives a the exclusions 5 and 7 and the pick
    // 7, and b nothing.
    for (const auto &[name, wert] : json.items()) {
        if (!wert.is_object())
            continue;
        const QString key = QString::fromStdString(name);
        if (const auto aus = wert.find("aus"); aus != wert.end() && aus->is_array()) {
            QList<qint64> ids;
            for (const auto &element : *aus)
                if (const std::optional<qint64> id = jsonTruncated(element); id && !ids.contains(*id))
                    ids.append(*id);
            if (!ids.isEmpty())
                stand.aus.insert(key, ids);
        }
        if (const auto wahl = wert.find("wahl"); wahl != wert.end())
            if (const std::optional<qint64> id = jsonTruncated(*wahl))
                stand.hand.insert(key, *id);
    }
    return stand;
}

QString auswahlSchreiben(const VariantAuswahl::Stand &stand)
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    for (const auto &[key, ids] : stand.aus) {
        nlohmann::ordered_json gruppe = {
            {"aus", nlohmann::ordered_json(std::vector<qint64>(ids.cbegin(), ids.cend()))}};
        if (const qint64 *hand = stand.hand.find(key))
            gruppe["wahl"] = *hand;
        json[key.toStdString()] = std::move(gruppe);
    }
    // Groups with exclusions already carry their pick. Writing them again here would replace the
    // whole object and lose its "aus" list.
    for (const auto &[key, hand] : stand.hand)
        if (!stand.aus.contains(key))
            json[key.toStdString()] = {{"wahl", hand}};
    return QString::fromStdString(json.dump());
}

} // namespace

// The reader parses first and returns the merge as a separate step; an empty function means there
// is nothing to take over and leaves m_stand alone. The writer captures a copy of m_stand, so
// later changes do not alter a text still to be made.
VariantAuswahl::VariantAuswahl()
    : m_file(
          QStringLiteral("variant_auswahl.json"),
          [this](const QString &text) -> std::function<void()> {
              std::optional<Stand> gelesen = auswahlLesen(text);
              if (!gelesen)
                  return {};
              return [this, gelesen = std::move(*gelesen)]() mutable {
                  // Choices made while the file was read are newer than the file's.
                  for (const auto &[key, ids] : m_stand.aus)
                      gelesen.aus.insert(key, ids);
                  for (const auto &[key, hand] : m_stand.hand)
                      gelesen.hand.insert(key, hand);
                  m_stand = std::move(gelesen);
              };
          },
          [this] { return [kopie = m_stand] { return auswahlSchreiben(kopie); }; })
{}

VariantAuswahl::~VariantAuswahl() = default;

QCoro::Task<> VariantAuswahl::init()
{
    return m_file.load();
}

bool VariantAuswahl::imAutomatik(const QString &key, qint64 streamId) const
{
    const QList<qint64> *aus = m_stand.aus.find(key);
    return !aus || !aus->contains(streamId);
}

qint64 VariantAuswahl::handWahl(const QString &key) const
{
    const qint64 *hand = m_stand.hand.find(key);
    return hand ? *hand : 0;
}

QCoro::Task<> VariantAuswahl::merkeHandWahl(QString key, qint64 streamId)
{
    const qint64 *hand = m_stand.hand.find(key);
    if (key.isEmpty() || (hand && *hand == streamId))
        co_return;
    m_stand.hand.insert(key, streamId);
    co_await m_file.save();
}

QCoro::Task<> VariantAuswahl::setzen(QString key, qint64 streamId, bool ticked)
{
    if (key.isEmpty())
        co_return;
    const QList<qint64> *bisher = m_stand.aus.find(key);
    // Works on a copy, so the stored list stays as it is until the change is known to be real.
    QList<qint64> ids = bisher ? *bisher : QList<qint64>();
    const qsizetype vorher = ids.size();
    if (ticked)
        ids.removeAll(streamId);
    else if (!ids.contains(streamId))
        ids.append(streamId);
    // One call adds or removes at most one id, as the lists hold no duplicates, so an equal size
    // means no change. With 5 and 7 excluded, ticking 5 leaves one id and saves; unticking 7
    // returns here.
    if (ids.size() == vorher)
        co_return;
    // An empty list is never stored: a missing key already means that every stream is in the
    // automatic choice.
    if (ids.isEmpty())
        m_stand.aus.remove(key);
    else
        m_stand.aus.insert(key, ids);
    co_await m_file.save();
}

} // namespace tolvek
