#include "core/epg/epg_vorrat.h"

#include "core/config/zugang_kennung.h"
#include "core/utils/app_paths.h"
#include "core/utils/clock.h"
#include "core/utils/detached_task.h"
#include "core/utils/json_nesting.h"
#include "core/utils/safe_file.h"
#include "core/utils/scalar_text.h"
#include "core/utils/scheduler.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFile>
#include <QPromise>

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>

namespace tolvek {

namespace {

using Json = nlohmann::ordered_json;

constexpr qint64 kHoechstAlterMs = 12 * 3600 * 1000;
constexpr qint64 kVorlaufMs = 30 * 60 * 1000;
constexpr int kSchreibVerzugMs = 5000;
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
    const auto it = object.find(key);
    if (it == object.end())
        return 0;
    if (it->is_number_unsigned()) {
        const auto value = it->get<std::uint64_t>();
        if (value > std::uint64_t(std::numeric_limits<qint64>::max()))
            throw std::runtime_error("Zahl zu gross");
        return qint64(value);
    }
    if (it->is_number_integer())
        return it->get<qint64>();
    if (!it->is_number_float())
        throw std::runtime_error("keine Zahl");
    // 2^63 itself is out of range; the double nearest to the largest qint64 is exactly that.
    const double value = std::trunc(it->get<double>());
    if (!std::isfinite(value) || value >= 0x1p63 || value < -0x1p63)
        throw std::runtime_error("Zahl ausserhalb des Bereichs");
    return qint64(value);
}

QList<EpgEntry> eintraegeAus(const Json &array)
{
    QList<EpgEntry> entries;
    for (const Json &item : array) {
        if (!item.is_object())
            continue;
        EpgEntry entry;
        // A title is a text or written like one; a list or object there spoils the file.
        const auto title = item.find("t");
        if (title != item.end()) {
            const std::optional<QString> text = textForm(*title);
            if (!text && !title->is_null())
                throw std::runtime_error("Titel ist kein Skalar");
            entry.title = text.value_or(QString());
        }
        entry.start = QDateTime::fromMSecsSinceEpoch(ganzeZahl(item, "s"));
        entry.end = QDateTime::fromMSecsSinceEpoch(ganzeZahl(item, "e"));
        const auto description = item.find("d");
        if (description != item.end()) {
            if (!description->is_string())
                throw std::runtime_error("kein Text");
            entry.description = QString::fromStdString(description->get<std::string>());
        }
        entries << entry;
    }
    return entries;
}

} // namespace

EpgVorrat::EpgVorrat(Clock *clock, Scheduler *scheduler)
    : m_clock(clock ? clock : &Clock::system()), m_writeTimer(scheduler ? *scheduler : Scheduler::system(), &m_context)
{}

EpgVorrat &EpgVorrat::instance()
{
    static EpgVorrat vorrat;
    return vorrat;
}

QCoro::Task<void> EpgVorrat::bereit()
{
    if (!m_loading) {
        auto promise = std::make_shared<QPromise<void>>();
        promise->start();
        m_loading = promise->future();
        auto run = [](EpgVorrat *self, std::shared_ptr<QPromise<void>> done) -> QCoro::Task<> {
            co_await self->laden();
            done->finish();
        };
        startDetached(run(this, promise));
    }
    const QFuture<void> loading = *m_loading;
    co_await loading;
}

QCoro::Task<void> EpgVorrat::laden()
{
    const QString file = QDir(AppPaths::supportDir()).filePath(QStringLiteral("epg_vorrat.json"));
    m_file = file;
    QFile in(file);
    if (!in.exists())
        co_return;
    if (!in.open(QIODevice::ReadOnly)) {
        m_records.clear();
        co_return;
    }
    const QByteArray bytes = in.readAll();
    // The file nests four deep; anything far deeper is not the store's and would only overflow the stack.
    const bool flach = jsonNestingWithin(std::string_view(bytes.constData(), size_t(bytes.size())), kHoechsteTiefe);
    const Json root = flach ? Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false) : Json();
    if (!flach || root.is_discarded()) {
        m_records.clear();
        co_return;
    }
    if (!root.is_object())
        co_return;
    const auto zugang = root.find("zugang");
    const QString key = zugang == root.end() ? QString() : textForm(*zugang).value_or(QString());
    // Data of another access is never loaded; the next write replaces it.
    if (key.isEmpty() || key != zugangKennung())
        co_return;
    m_zugang = key;
    const auto sender = root.find("sender");
    if (sender == root.end() || !sender->is_object())
        co_return;
    const qint64 now = m_clock->nowMs();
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
            if (entries.isEmpty() || entries.last().end.toMSecsSinceEpoch() < now)
                continue;
            m_records.insert(id, Record{std::move(entries), ganzeZahl(*it, "geholt")});
        }
    } catch (const std::exception &) {
        m_records.clear();
    }
}

void EpgVorrat::zugangPruefen()
{
    if (!m_zugang.isEmpty() && m_zugang != zugangKennung()) {
        m_records.clear();
        m_zugang.clear();
    }
}

std::optional<QList<EpgEntry>> EpgVorrat::holen(qint64 streamId)
{
    zugangPruefen();
    const auto it = m_records.constFind(streamId);
    if (it == m_records.constEnd() || it->eintraege.isEmpty())
        return std::nullopt;
    const qint64 now = m_clock->nowMs();
    const bool frisch = it->geholt <= 0 || now - it->geholt <= kHoechstAlterMs;
    if (!frisch || it->eintraege.last().end.toMSecsSinceEpoch() < now + kVorlaufMs)
        return std::nullopt;
    return it->eintraege;
}

void EpgVorrat::merken(qint64 streamId, QList<EpgEntry> entries)
{
    if (entries.isEmpty())
        return;
    zugangPruefen();
    m_zugang = zugangKennung();
    m_records.insert(streamId, Record{std::move(entries), m_clock->nowMs()});
    m_dirty = true;
    m_writeTimer.start(kSchreibVerzugMs, [this] { startDetached(schreiben()); });
}

QCoro::Task<void> EpgVorrat::schreiben()
{
    if (!m_dirty || m_file.isEmpty())
        co_return;
    m_dirty = false;
    const qint64 now = m_clock->nowMs();
    Json sender = Json::object();
    for (auto it = m_records.constBegin(); it != m_records.constEnd(); ++it) {
        if (it->eintraege.isEmpty() || it->eintraege.last().end.toMSecsSinceEpoch() < now)
            continue;
        Json eintraege = Json::array();
        for (const EpgEntry &entry : it->eintraege) {
            Json item = Json::object();
            item["t"] = entry.title.toStdString();
            item["s"] = entry.start.toMSecsSinceEpoch();
            item["e"] = entry.end.toMSecsSinceEpoch();
            if (entry.description)
                item["d"] = entry.description->toStdString();
            eintraege.push_back(std::move(item));
        }
        Json record = Json::object();
        record["geholt"] = it->geholt;
        record["eintraege"] = std::move(eintraege);
        sender[std::to_string(it.key())] = std::move(record);
    }
    Json root = Json::object();
    root["zugang"] = m_zugang.toStdString();
    root["sender"] = std::move(sender);
    const QString file = m_file;
    const QString text = QString::fromStdString(root.dump());
    // A failed write is left alone: the data stays in memory until the next guide marks the store dirty.
    (void)co_await writeSafe(file, text);
}

} // namespace tolvek
