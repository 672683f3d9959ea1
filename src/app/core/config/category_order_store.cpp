/*
 * Holds one profile's category order and hidden categories in memory, applies them to category
 * lists and writes them back as JSON. A load clears the state first and fills it from the file; a
 * change waits for running loads, alters the memory, stamps its section and then writes the whole
 * state. The stamps go into the file with their sections, and a successful write schedules a sync
 * upload. Without a usable file path the state works in memory only.
 */
#include "core/config/category_order_store.h"

#include "core/profiles/profile_id.h"
#include "core/sync/sync_service.h"
#include "core/utils/app_paths.h"
#include "core/utils/change_stamp.h"
#include "core/utils/clock.h"
#include "core/utils/safe_file.h"

#include <QCoro/QCoroFuture>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QPromise>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>
#include <optional>

namespace tolvek {

namespace {

using Json = nlohmann::ordered_json;

const QString kDefaultProfile = QStringLiteral("default");

// Gives nothing for malformed JSON and for valid JSON that is no object, such as a bare list. The
// same test decides whether a file's content is acceptable when it is read.
std::optional<Json> parseObject(const QString &text)
{
    Json json = Json::parse(text.toStdString(), nullptr, false);
    if (json.is_discarded() || !json.is_object())
        return std::nullopt;
    return json;
}

const std::function<bool(const QString &)> isObjectText = [](const QString &text) {
    return parseObject(text).has_value();
};

qint64 wholeNumber(const Json &value)
{
    const double number = value.get<double>();
    if (!std::isfinite(number))
        return 0;
    return qint64(std::clamp(std::trunc(number), -9.0e15, 9.0e15));
}

// Elements that are not strings are skipped, so one bad id does not cost the rest of the list.
QStringList texts(const Json &list)
{
    QStringList out;
    for (const Json &element : list)
        if (element.is_string())
            out.append(QString::fromStdString(element.get<std::string>()));
    return out;
}

// A section missing from one of the maps passes nullptr here and gets an empty list, so each
// written section has both keys.
Json textList(const QStringList *list)
{
    Json out = Json::array();
    if (list)
        for (const QString &text : *list)
            out.push_back(text.toStdString());
    return out;
}

} // namespace

CategoryOrderStore::CategoryOrderStore(Clock &clock) : m_clock(clock) {}

CategoryOrderStore &CategoryOrderStore::instance()
{
    static CategoryOrderStore store(Clock::system());
    return store;
}

QString CategoryOrderStore::fileFor(const QString &profileId)
{
    if (!isSafeProfileId(profileId))
        return {};
    const QString dir = AppPaths::supportDir();
    if (dir.isEmpty())
        return {};
    return QDir(dir).filePath(QStringLiteral("category_order_%1.json").arg(profileId));
}

// Leaves the profile id and the file path alone, so a later change is still written to the current
// profile's file.
void CategoryOrderStore::clear()
{
    m_order = {};
    m_hidden = {};
    m_stamps.clear();
}

QCoro::Task<> CategoryOrderStore::initFor(QString profileId)
{
    QPromise<void> done;
    done.start();
    // Published before the load is awaited, so that a change arriving in the meantime finds an
    // unfinished future to wait for.
    m_loading = done.future();
    co_await load(std::move(profileId));
    done.finish();
}

QCoro::Task<> CategoryOrderStore::loadsDone()
{
    // A later profile switch may start another load while this one is awaited.
    while (!m_loading.isFinished()) {
        // The copy keeps the awaited future in place when another profile switch replaces the
        // member during the wait; the loop then checks the new one.
        const QFuture<void> loading = m_loading;
        co_await loading;
    }
}

QCoro::Task<> CategoryOrderStore::load(QString profileId)
{
    m_profileId = profileId;
    clear();
    m_file = fileFor(profileId);
    // Everything up to here runs before the first wait, so the previous profile's order is gone at
    // once and lists appear unsorted and unfiltered until the new state is read. The number taken
    // here identifies this load after the waits.
    const quint64 load = ++m_loads;
    if (m_file.isEmpty())
        co_return;
    const QString file = m_file;

    // A backup counts as an existing file, so a profile whose main file is missing is not
    // overwritten with the old shared one. Only text that passed the object check is copied, and
    // the normal read below then picks it up.
    if (profileId == kDefaultProfile && !QFile::exists(file) && !QFile::exists(file + QStringLiteral(".bak"))) {
        const QString legacy = QDir(AppPaths::supportDir()).filePath(QStringLiteral("category_order.json"));
        if (QFile::exists(legacy) || QFile::exists(legacy + QStringLiteral(".bak"))) {
            const SafeRead old = co_await readSafe(legacy, isObjectText);
            if (old.content) {
                const QString copy = *old.content;
                (void)co_await writeSafe(file, copy);
            }
        }
    }
    const SafeRead read = co_await readSafe(file, isObjectText);
    // A later profile switch has replaced this load.
    if (load != m_loads)
        co_return;
    const std::optional<QString> content = read.content;
    if (!content)
        co_return;

    try {
        const std::optional<Json> root = parseObject(*content);
        if (!root)
            co_return;
        const auto sectionsAt = root->find("sections");
        // Two layouts are accepted: sections under their own key, or directly in the root. In the
        // second, {"live": ["7", "3"], "at": 5} gives "live" the order 7, 3 and the stamp 5, which
        // is why the loop has to skip "at" as a section name.
        const bool newForm = sectionsAt != root->end() && sectionsAt->is_object();
        const Json &sections = newForm ? *sectionsAt : *root;
        const auto atAt = root->find("at");
        const qint64 fileStamp = atAt != root->end() && atAt->is_number() ? wholeNumber(*atAt) : 0;

        for (auto it = sections.begin(); it != sections.end(); ++it) {
            if (it.key() == "at" || it.key() == "sections")
                continue;
            const QString section = QString::fromStdString(it.key());
            const Json &entry = it.value();
            // The file's stamp applies unless the section carries a numeric one of its own.
            qint64 stamp = fileStamp;
            if (entry.is_array()) {
                m_order.insert(section, texts(entry));
            } else if (entry.is_object()) {
                const auto order = entry.find("order");
                if (order != entry.end() && order->is_array())
                    m_order.insert(section, texts(*order));
                const auto hidden = entry.find("hidden");
                if (hidden != entry.end() && hidden->is_array()) {
                    QStringList ids = texts(*hidden);
                    ids.removeDuplicates();
                    m_hidden.insert(section, ids);
                }
                const auto at = entry.find("at");
                if (at != entry.end() && at->is_number())
                    stamp = wholeNumber(*at);
            } else {
                continue;
            }
            // A stamp below 1 is treated as no stamp; saving then writes the current time for that
            // section.
            if (stamp >= 1)
                m_stamps.insert(section, stamp);
        }
    } catch (const std::exception &) {
        // An error halfway through drops what was already taken over, so no partly loaded state
        // remains.
        clear();
    }
}

QList<VodCategory> CategoryOrderStore::apply(const QString &section, const QList<VodCategory> &categories) const
{
    const QStringList *hidden = m_hidden.find(section);
    if (!hidden || hidden->isEmpty())
        return applyOrderOnly(section, categories);
    // The set makes each lookup independent of how many categories are hidden. Filtering comes
    // before ordering, and neither changes the stored lists.
    const QSet<QString> skip(hidden->begin(), hidden->end());
    QList<VodCategory> visible;
    visible.reserve(categories.size());
    for (const VodCategory &category : categories)
        if (!skip.contains(category.id))
            visible.append(category);
    return applyOrderOnly(section, visible);
}

QList<VodCategory> CategoryOrderStore::applyOrderOnly(const QString &section,
                                                      const QList<VodCategory> &categories) const
{
    const QStringList *order = m_order.find(section);
    if (!order || order->isEmpty())
        return categories;
    // An id listed twice counts with its last position.
    QHash<QString, qsizetype> position;
    for (qsizetype i = 0; i < order->size(); ++i)
        position.insert(order->at(i), i);
    // With the stored order 3, 1 and incoming categories 1, 2, 3 the result is 3, 1, 2. Stored ids
    // without an incoming category have no effect and stay stored.
    QList<VodCategory> placed;
    QList<VodCategory> rest;
    for (const VodCategory &category : categories)
        (position.contains(category.id) ? placed : rest).append(category);
    // Stable sorting keeps categories that share an id in their incoming order.
    std::stable_sort(placed.begin(), placed.end(), [&](const VodCategory &a, const VodCategory &b) {
        return position.value(a.id) < position.value(b.id);
    });
    return placed + rest;
}

QSet<QString> CategoryOrderStore::hiddenFor(const QString &section) const
{
    const QStringList *hidden = m_hidden.find(section);
    return hidden ? QSet<QString>(hidden->begin(), hidden->end()) : QSet<QString>{};
}

QCoro::Task<> CategoryOrderStore::saveOrder(QString section, QStringList ids)
{
    co_await loadsDone();
    m_order.insert(section, std::move(ids));
    stampSection(section);
    co_await persist();
}

QCoro::Task<> CategoryOrderStore::setHidden(QString section, QString id, bool hidden)
{
    co_await loadsDone();
    QStringList *set = m_hidden.find(section);
    if (!set) {
        m_hidden.insert(section, {});
        // Looked up again after the insertion, because the first search gave no pointer. No wait
        // lies between this and the last use of the pointer, so no load can replace the map
        // underneath it.
        set = m_hidden.find(section);
    }
    if (hidden && !set->contains(id))
        set->append(id);
    else if (!hidden)
        set->removeAll(id);
    // The section is stamped and written even when the id was already in the wanted state.
    stampSection(section);
    co_await persist();
}

void CategoryOrderStore::stampSection(const QString &section)
{
    m_stamps.insert(section, changeStamp(m_clock.nowMs(), {m_stamps.value(section, 0)}));
}

QCoro::Task<> CategoryOrderStore::persist()
{
    // Before any load the path is still empty, so it is derived from the profile id, which starts
    // as "default".
    const QString file = m_file.isEmpty() ? fileFor(m_profileId) : m_file;
    if (file.isEmpty()) {
        qDebug().noquote() << QStringLiteral("CategoryOrderStore: keine Ablage, Reihenfolge nicht gespeichert");
        co_return;
    }
    QString text;
    try {
        // Collects each section once: first those with an order, then those that only have hidden
        // categories.
        QStringList names;
        for (const auto &entry : m_order)
            names.append(entry.first);
        for (const auto &entry : m_hidden)
            if (!m_order.contains(entry.first))
                names.append(entry.first);
        const qint64 now = m_clock.nowMs();
        qint64 newest = 0;
        for (const QString &name : names)
            newest = std::max(newest, m_stamps.value(name, 0));
        Json sections = Json::object();
        for (const QString &name : names) {
            Json entry = Json::object();
            entry["order"] = textList(m_order.find(name));
            entry["hidden"] = textList(m_hidden.find(name));
            const qint64 stamp = m_stamps.value(name, 0);
            entry["at"] = stamp >= 1 ? stamp : now;
            sections[name.toStdString()] = std::move(entry);
        }
        Json root = Json::object();
        // The file's stamp is that of its newest section: with sections stamped 100 and 250 it is
        // 250. The current time stands in only when no section has a stamp.
        root["at"] = newest >= 1 ? newest : now;
        root["sections"] = std::move(sections);
        text = QString::fromStdString(root.dump());
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("CategoryOrderStore: Speichern fehlgeschlagen: ") +
                                  QString::fromUtf8(e.what());
        co_return;
    }
    // Built before the write is queued: writes run in call order, so the last one holds every change.
    if (!co_await writeSafe(file, text)) {
        qDebug().noquote() << QStringLiteral("CategoryOrderStore: Speichern fehlgeschlagen: Datei nicht ersetzt");
        co_return;
    }
    // Reached only after the file was replaced, so a failed write schedules no upload.
    SyncService::instance().scheduleUpload();
}

} // namespace tolvek
