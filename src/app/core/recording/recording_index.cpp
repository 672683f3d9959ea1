/*
 * Keeps the entries of all recordings in memory as one JSON object and writes that object whole
 * after each change. Both public calls first await `laden`, which fills it once: from the current
 * index, or from the older owner list when the current one yields no content. Lookups are then
 * answered from memory alone, while `eintragen` changes memory first and the disk afterwards.
 */
#include "core/recording/recording_index.h"

#include "core/diagnostics/crash_log.h"
#include "core/recording/recording_names.h"
#include "core/utils/app_paths.h"
#include "core/utils/clock.h"
#include "core/utils/json_values.h"
#include "core/utils/safe_file.h"

#include <QFile>

#include <nlohmann/json.hpp>

namespace tolvek {

namespace {

using Json = nlohmann::ordered_json;

Json indexLesen(const QByteArray &text)
{
    // The last argument turns a parse error into a discarded value instead of an exception, so
    // callers test `is_object()` before they use the result.
    return Json::parse(text.toStdString(), nullptr, false);
}

// The content test given to `readSafe`: valid JSON that is not an object, such as an array, fails
// it too.
bool istIndex(const QString &text)
{
    return indexLesen(text.toUtf8()).is_object();
}

} // namespace

struct RecordingIndex::Daten
{
    // Set by the first load whatever it finds, so a failed load is not tried again.
    bool geladen = false;
    /// Neither the file nor its backup could be read: it goes aside before the first write.
    bool beiseite = false;
    // Stays empty when there is no support folder; `eintragen` then returns false without storing
    // anything.
    QString datei;
    Json eintraege = Json::object();
};

RecordingIndex::RecordingIndex(Clock &clock) : m_clock(clock), m_daten(std::make_unique<Daten>()) {}

RecordingIndex::~RecordingIndex() = default;

QCoro::Task<> RecordingIndex::laden()
{
    // A second caller waits here until the first load is through, so it cannot see `geladen` set
    // over half-filled entries.
    const AsyncMutex::Guard guard = co_await m_ladung.lock();
    Daten &d = *m_daten;
    if (d.geladen)
        co_return;
    d.geladen = true;
    const QString dir = AppPaths::supportDir();
    if (dir.isEmpty())
        co_return;
    d.datei = dir + QLatin1Char('/') + kFileName;
    const SafeRead read = co_await readSafe(d.datei, istIndex);
    if (read.content) {
        const Json file = indexLesen(read.content->toUtf8());
        // Values that are not objects are dropped here, and so the next write leaves them out of
        // the file as well.
        for (const auto &item : file.items())
            if (item.value().is_object())
                d.eintraege[item.key()] = item.value();
        co_return;
    }
    d.beiseite = read.damaged;
    // The owners of older installations, read once; the file itself is never written.
    QFile alt(dir + QLatin1Char('/') + kOldFileName);
    if (!alt.open(QIODevice::ReadOnly))
        co_return;
    const Json owners = indexLesen(alt.readAll());
    if (!owners.is_object())
        co_return;
    // The old form maps a key straight to its owner: "a/b.ts": "p1" becomes "a/b.ts": {"owner":
    // "p1"}.
    for (const auto &item : owners.items())
        if (item.value().is_string())
            d.eintraege[item.key()] = Json{{"owner", item.value()}};
}

QCoro::Task<std::optional<RecordingMeta>> RecordingIndex::metaOf(QString file)
{
    co_await laden();
    const Json &eintraege = m_daten->eintraege;
    const auto it = eintraege.find(indexSchluessel(file).toStdString());
    if (it == eintraege.end())
        co_return std::nullopt;
    RecordingMeta meta;
    if (const auto owner = it->find("owner"); owner != it->end() && owner->is_string())
        meta.owner = QString::fromStdString(owner->get<std::string>());
    meta.title = jsonText(*it, "title");
    meta.cover = jsonText(*it, "cover");
    if (const auto dur = it->find("dur"); dur != it->end())
        meta.dur = jsonInteger(*dur);
    if (const auto fsk = it->find("fsk"); fsk != it->end())
        meta.fsk = jsonInteger(*fsk);
    co_return meta;
}

QCoro::Task<bool> RecordingIndex::eintragen(QString file, RecordingMeta meta)
{
    co_await laden();
    Daten &d = *m_daten;
    if (d.datei.isEmpty())
        co_return false;
    Json eintrag = {{"owner", meta.owner.value_or(QString()).toStdString()}, {"title", meta.title.toStdString()}};
    if (!meta.cover.isEmpty())
        eintrag["cover"] = meta.cover.toStdString();
    // A run time of 0 is left out, whereas an age rating of 0 below is a real value and is kept.
    if (meta.dur && *meta.dur > 0)
        eintrag["dur"] = *meta.dur;
    if (meta.fsk && *meta.fsk >= 0)
        eintrag["fsk"] = *meta.fsk;
    // The entry stays in memory even when the write fails; the next successful write then carries
    // it.
    d.eintraege[indexSchluessel(file).toStdString()] = std::move(eintrag);
    if (d.beiseite) {
        // Cleared before the await, so that a call running meanwhile does not move the file a
        // second time.
        d.beiseite = false;
        const bool beiseitegelegt = co_await setAsideSafe(d.datei, m_clock.now());
        CrashLog::note((beiseitegelegt ? QStringLiteral("AUFNAHME Index unlesbar, beiseitegelegt: %1")
                                       : QStringLiteral("AUFNAHME Index unlesbar, nicht beiseitezulegen: %1"))
                           .arg(d.datei));
    }
    // Dumped after the await, so entries added during it are included. Invalid UTF-8 is replaced
    // instead of throwing.
    const QString text = QString::fromStdString(d.eintraege.dump(-1, ' ', false, Json::error_handler_t::replace));
    co_return co_await writeSafe(d.datei, text);
}

} // namespace tolvek
