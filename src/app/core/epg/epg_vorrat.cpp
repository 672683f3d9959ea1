#include "core/epg/epg_vorrat.h"

#include "core/config/zugang_kennung.h"
#include "core/utils/app_paths.h"
#include "core/utils/clock.h"
#include "core/utils/detached_task.h"
#include "core/utils/safe_file.h"
#include "core/utils/scheduler.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFile>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>

namespace tolvek {

namespace {

constexpr qint64 kHoechstAlterMs = 12 * 3600 * 1000;
constexpr qint64 kVorlaufMs = 30 * 60 * 1000;
constexpr int kSchreibVerzugMs = 5000;

epgdatei::Gelesen dateiLesen(QString file, QString zugang, qint64 jetztMs)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    return epgdatei::lesen(in.readAll(), zugang, jetztMs);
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
    const std::weak_ptr<char> alive = m_alive;
    const QString file = QDir(AppPaths::supportDir()).filePath(QStringLiteral("epg_vorrat.json"));
    // Without a file (the first start, a cleared folder) there is nothing to read: the store is ready at once and
    // the first guide request does not wait for a worker.
    if (!QFile::exists(file)) {
        m_file = file;
        co_return;
    }
    const QString zugang = zugangKennung();
    // Tens of megabytes take seconds to parse: not on the interface thread.
    QFuture<epgdatei::Gelesen> lesend = QtConcurrent::run(&dateiLesen, file, zugang, m_clock->nowMs());
    const epgdatei::Gelesen gelesen = co_await lesend;
    if (alive.expired())
        co_return;
    m_file = file;
    // Guides fetched while the file was read are newer than its own.
    if (gelesen.zugang.isEmpty() || (!m_zugang.isEmpty() && m_zugang != gelesen.zugang))
        co_return;
    m_zugang = gelesen.zugang;
    for (auto it = gelesen.bestand.cbegin(); it != gelesen.bestand.cend(); ++it)
        if (!m_records.contains(it.key()))
            m_records.insert(it.key(), it.value());
    epgdatei::begrenzen(m_records);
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
    if (!frisch || it->eintraege.last().endMs < now + kVorlaufMs)
        return std::nullopt;
    return it->eintraege;
}

void EpgVorrat::merken(qint64 streamId, QList<EpgEntry> entries)
{
    if (entries.isEmpty())
        return;
    zugangPruefen();
    m_zugang = zugangKennung();
    m_records.insert(streamId, epgdatei::Aufzeichnung{std::move(entries), m_clock->nowMs()});
    epgdatei::begrenzen(m_records);
    m_dirty = true;
    m_writeTimer.start(kSchreibVerzugMs, [this] { startDetached(schreiben()); });
}

QCoro::Task<void> EpgVorrat::schreiben()
{
    const std::weak_ptr<char> alive = m_alive;
    // One write after the other, each made from the store as it is when its turn comes.
    const std::shared_ptr<AsyncMutex> folge = m_schreibFolge;
    const AsyncMutex::Guard guard = co_await folge->lock();
    if (alive.expired() || !m_dirty || m_file.isEmpty())
        co_return;
    m_dirty = false;
    const QString file = m_file;
    const int ende = m_endSchreibungen;
    // The worker gets its own copy of the store: guides fetched meanwhile go into the next write.
    QFuture<QString> schreibend = QtConcurrent::run(&epgdatei::schreiben, m_zugang, m_records, m_clock->nowMs());
    ++m_unterwegs;
    const QString text = co_await schreibend;
    if (alive.expired())
        co_return;
    --m_unterwegs;
    if (m_endSchreibungen != ende)
        co_return;
    // A failed write is left alone: the data stays in memory until the next guide marks the store dirty.
    (void)co_await writeSafe(file, text);
}

void EpgVorrat::schreibenVorDemEnde()
{
    m_writeTimer.cancel();
    // A write whose text is still being made would need the event loop to reach the disk.
    if ((!m_dirty && m_unterwegs == 0) || m_file.isEmpty())
        return;
    m_dirty = false;
    ++m_endSchreibungen;
    // Queued before the task first waits: the file workers write it whether or not anything resumes the task.
    startDetached([](QString file, QString text) -> QCoro::Task<> {
        (void)co_await writeSafe(std::move(file), std::move(text));
    }(m_file, epgdatei::schreiben(m_zugang, m_records, m_clock->nowMs())));
}

} // namespace tolvek
