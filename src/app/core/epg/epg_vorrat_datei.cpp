/*
 * Turns the programme-guide store into JSON text and back, working only on what it is given.
 * lesen() checks nesting, syntax and access key in that order, then goes channel by channel
 * through eintraegeAus() and ganzeZahl(), whose exceptions it catches and answers with an empty
 * store. schreiben() goes the other way through alsJson() and leaves out what has ended.
 * begrenzen() trims a store to the channel limit; lesen() runs it on its result, schreiben() does
 * not.
 */
#include "core/epg/epg_vorrat_datei.h"

#include "core/utils/capped_text.h"
#include "core/utils/json_nesting.h"
#include "core/utils/scalar_text.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <vector>

namespace tolvek::epgdatei {

namespace {

using Json = nlohmann::ordered_json;

constexpr qint64 kStundeMs = 3600 * 1000;
// The file nests four deep; anything far deeper is not the store's and would only overflow the stack.
constexpr int kHoechsteTiefe = 16;

/// The text form of a scalar; none for null and containers.
std::optional<QString> textForm(const Json &value)
{
    const std::optional<std::string> text = scalarText(value);
    return text ? std::optional<QString>(QString::fromStdString(*text)) : std::nullopt;
}

// A present value that is not a whole number within 64 bits spoils the whole file.
qint64 ganzeZahl(const Json &object, const char *key)
{
    // An absent key counts as 0, so an entry without times is still read.
    const auto it = object.find(key);
    if (it == object.end())
        return 0;
    // nlohmann counts unsigned numbers as integers too, so they are taken first: 2^63 would
    // otherwise wrap to a negative value instead of being refused.
    if (it->is_number_unsigned()) {
        const auto value = it->get<std::uint64_t>();
        if (value > std::uint64_t(std::numeric_limits<qint64>::max()))
            throw std::runtime_error("Zahl zu gross");
        return qint64(value);
    }
    if (it->is_number_integer())
        return it->get<qint64>();
    // A null ends here as well; only an absent key yields 0.
    if (!it->is_number_float())
        throw std::runtime_error("keine Zahl");
    // 2^63 itself is out of range; the double nearest to the largest qint64 is exactly that.
    const double value = std::trunc(it->get<double>());
    // The fraction is already cut, so 12.9 gives 12 and -0.5 gives 0. The cast below is undefined
    // for a value outside the range, hence the check before it.
    if (!std::isfinite(value) || value >= 0x1p63 || value < -0x1p63)
        throw std::runtime_error("Zahl ausserhalb des Bereichs");
    return qint64(value);
}

QList<EpgEntry> eintraegeAus(const Json &array)
{
    QList<EpgEntry> entries;
    for (const Json &item : array) {
        // An item that is no object is passed over, while a wrongly typed value inside an object
        // throws.
        if (!item.is_object())
            continue;
        EpgEntry entry;
        // A title is a text or written like one; a list or object there spoils the file.
        const auto title = item.find("t");
        if (title != item.end()) {
            const std::optional<QString> text = textForm(*title);
            if (!text && !title->is_null())
                throw std::runtime_error("Titel ist kein Skalar");
            // A file of an earlier version may hold what the guide's reader now cuts.
            entry.title = cappedName(text.value_or(QString()));
        }
        entry.startMs = ganzeZahl(item, "s");
        entry.endMs = ganzeZahl(item, "e");
        const auto description = item.find("d");
        if (description != item.end()) {
            // Stricter than the title: a null or a number throws here.
            if (!description->is_string())
                throw std::runtime_error("kein Text");
            entry.description = cappedDescription(QString::fromStdString(description->get<std::string>()));
        }
        entries << entry;
    }
    return entries;
}

Json alsJson(const QList<EpgEntry> &entries, qint64 ab)
{
    Json eintraege = Json::array();
    for (const EpgEntry &entry : entries) {
        const qint64 ende = entry.endMs;
        // An entry ending exactly at the bound stays: with `ab` at 09:00, one that ended at 08:59
        // goes and one that ended at 09:00 is written.
        if (ende < ab)
            continue;
        Json item = Json::object();
        item["t"] = entry.title.toStdString();
        item["s"] = entry.startMs;
        item["e"] = ende;
        if (entry.description)
            item["d"] = entry.description->toStdString();
        eintraege.push_back(std::move(item));
    }
    return eintraege;
}

} // namespace

Gelesen lesen(const QByteArray &text, const QString &zugang, qint64 jetztMs)
{
    Gelesen gelesen;
    if (!jsonNestingWithin(std::string_view(text.constData(), size_t(text.size())), kHoechsteTiefe))
        return gelesen;
    const Json root = Json::parse(text.constBegin(), text.constEnd(), nullptr, false);
    if (root.is_discarded() || !root.is_object())
        return gelesen;
    // An empty current access matches no file, not even one whose key is empty too.
    const auto key = root.find("zugang");
    // Data of another access is never taken; the next write replaces it.
    if (key == root.end() || zugang.isEmpty() || textForm(*key) != zugang)
        return gelesen;
    // Set before the guides are read, so a file of this access without usable guides still returns
    // its key, also when a bad value clears the store below.
    gelesen.zugang = zugang;
    const auto sender = root.find("sender");
    if (sender == root.end() || !sender->is_object())
        return gelesen;
    try {
        for (auto it = sender->begin(); it != sender->end(); ++it) {
            bool whole = false;
            const qint64 id = QString::fromStdString(it.key()).toLongLong(&whole);
            if (!whole || !it->is_object())
                continue;
            const auto eintraege = it->find("eintraege");
            if (eintraege == it->end() || !eintraege->is_array())
                continue;
            QList<EpgEntry> entries = eintraegeAus(*eintraege);
            // Only the last entry is looked at, which takes the entries as sorted by time. A
            // channel dropped here has its "geholt" unread, so a bad value there does not throw.
            if (entries.isEmpty() || entries.last().endMs < jetztMs)
                continue;
            gelesen.bestand.insert(id, Aufzeichnung{std::move(entries), ganzeZahl(*it, "geholt")});
        }
    } catch (const std::exception &) {
        gelesen.bestand.clear();
    }
    begrenzen(gelesen.bestand);
    return gelesen;
}

QString schreiben(const QString &zugang, const Bestand &bestand, qint64 jetztMs)
{
    Json sender = Json::object();
    for (auto it = bestand.constBegin(); it != bestand.constEnd(); ++it) {
        if (it->eintraege.isEmpty() || it->eintraege.last().endMs < jetztMs)
            continue;
        Json record = Json::object();
        record["geholt"] = it->geholt;
        record["eintraege"] = alsJson(it->eintraege, jetztMs - kStundeMs);
        sender[std::to_string(it.key())] = std::move(record);
    }
    Json root = Json::object();
    root["zugang"] = zugang.toStdString();
    root["sender"] = std::move(sender);
    // Without the replace handler dump() would throw on text that is not valid UTF-8.
    return QString::fromStdString(root.dump(-1, ' ', false, Json::error_handler_t::replace));
}

void begrenzen(Bestand &bestand)
{
    // Past this line the offset computed below is positive.
    if (bestand.size() <= kHoechstensSender)
        return;
    std::vector<std::pair<qint64, qint64>> nachAlter;
    nachAlter.reserve(size_t(bestand.size()));
    for (auto it = bestand.constBegin(); it != bestand.constEnd(); ++it)
        nachAlter.emplace_back(it->geholt, it.key());
    const auto ueberzaehlig = nachAlter.begin() + (bestand.size() - kHoechstensSender);
    // Partitions instead of sorting: with 1,003 channels the three smallest pairs end up before
    // `ueberzaehlig` and are removed. Pairs compare by fetch time first, so unknown times (0 or
    // less) go before real ones, and equal times go by the smaller id.
    std::nth_element(nachAlter.begin(), ueberzaehlig, nachAlter.end());
    for (auto it = nachAlter.begin(); it != ueberzaehlig; ++it)
        bestand.remove(it->second);
}

} // namespace tolvek::epgdatei
