/*
 * Answers a channel's guide from the nearest source that has it: memory, then the EpgVorrat, then
 * the provider. `get` and `forBundle` go through `holenAus`, which tries memory and otherwise
 * joins or starts a `holenLauf` for the channel; that run stores its result with `behalten`. The
 * coroutines share ownership of one State, whose `held`, `byUse` and `bytes` must change together,
 * which is why guides leave only through `entfernen` or `leeren`. A changed revision or `clear`
 * empties the state and makes the runs under way discard their results.
 */
#include "core/epg/epg_repository.h"

#include "core/config/app_settings.h"
#include "core/config/zugang_kennung.h"
#include "core/epg/epg_vorrat.h"
#include "core/utils/clock.h"
#include "core/utils/pending_results.h"
#include "core/xtream/xtream_client.h"

#include <QHash>
#include <QObject>

#include <deque>
#include <map>

namespace tolvek {

namespace {

constexpr qint64 kFrischMs = 7200 * 1000;
constexpr int kSlots = 4;

QCoro::Task<ProviderResult<QList<EpgEntry>>> kurzEpgVomAnbieter(qint64 streamId)
{
    const XtreamClient client(AppSettings::instance().xtreamConfig());
    co_return co_await client.getShortEpg(streamId, 60);
}

// What a guide takes in memory as the bound counts it: the list, its entries and their texts.
qint64 groesse(const QList<EpgEntry> &list)
{
    // An estimate with flat additions for the list and each entry. QString takes two bytes per
    // character, so a title of 20 and a description of 100 characters add 240 bytes to the fixed
    // part. An empty guide still counts 64.
    qint64 bytes = 64;
    for (const EpgEntry &e : list)
        bytes += qint64(sizeof(EpgEntry)) + 48 + 2 * (e.title.size() + (e.description ? e.description->size() : 0));
    return bytes;
}

} // namespace

struct EpgRepository::State
{
    struct Gehalten
    {
        QList<EpgEntry> entries;
        qint64 fetchedMs = 0;
        qint64 bytes = 0;
        // The guide's key in `byUse`; 0 means not entered yet, as the first number given out is 1.
        quint64 use = 0;
    };

    EpgVorrat *vorrat;
    Observable<int> *revision;
    Clock *clock;
    Holen holen;
    PendingResults<qint64, QList<EpgEntry>> pending;
    QHash<qint64, Gehalten> held;
    // The fetch times in order, so that the clean-up looks only at what has aged out. A channel fetched again
    // leaves its earlier time here; that entry is passed over when it comes up.
    std::multimap<qint64, qint64> byTime;
    // The guides by their last use, least recent first.
    std::map<quint64, qint64> byUse;
    quint64 nextUse = 0;
    qint64 bytes = 0;
    qint64 maxBytes = EpgRepository::kStandardBytes;
    int running = 0;
    std::deque<std::shared_ptr<QPromise<void>>> waiting;
    // Raised by `clear`: a fetch that started before keeps nothing.
    quint64 generation = 0;
    // Receiver of the revision listener, which holds a plain pointer to the state: the connection
    // ends when the state is destroyed.
    QObject context;

    QCoro::Task<void> slotNehmen()
    {
        if (running < kSlots) {
            ++running;
            co_return;
        }
        auto waiter = std::make_shared<QPromise<void>>();
        waiter->start();
        waiting.push_back(waiter);
        const QFuture<void> turn = waiter->future();
        co_await turn;
    }

    void slotFreigeben()
    {
        // The slot passes straight to the longest waiting fetch and `running` stays as it is. With
        // four running and one waiting it remains 4; lowering it first would let a newcomer slip
        // in as a fifth.
        if (!waiting.empty()) {
            const std::shared_ptr<QPromise<void>> next = waiting.front();
            waiting.pop_front();
            next->finish();
            return;
        }
        running = std::max(0, running - 1);
    }

    void entfernen(QHash<qint64, Gehalten>::iterator at)
    {
        // Both lines read the guide, so they come before the erase. Its time in `byTime` stays
        // behind and is dropped by `aufraeumen`.
        bytes -= at->bytes;
        byUse.erase(at->use);
        held.erase(at);
    }

    void aufraeumen()
    {
        const qint64 now = clock->nowMs();
        while (!byTime.empty() && now - byTime.begin()->first >= kFrischMs) {
            // Copied rather than referenced, because the next line erases the entry.
            const auto [time, streamId] = *byTime.begin();
            byTime.erase(byTime.begin());
            if (const auto at = held.find(streamId); at != held.end() && at->fetchedMs == time)
                entfernen(at);
        }
    }

    void kuerzen()
    {
        // Each number in `byUse` belongs to a held guide, so the look-up always finds one. A guide
        // larger than the whole bound is let go too, right after it was stored; its caller still
        // gets the list.
        while (bytes > maxBytes && !byUse.empty())
            entfernen(held.find(byUse.begin()->second));
    }

    void benutzt(Gehalten &g, qint64 streamId)
    {
        byUse.erase(g.use);
        g.use = ++nextUse;
        byUse.emplace(g.use, streamId);
    }

    void leeren()
    {
        // Later callers then start a fetch of their own instead of joining one from before.
        // `running` and `waiting` are left alone, since the fetches under way still give their
        // slots back.
        pending = {};
        held.clear();
        byTime.clear();
        byUse.clear();
        bytes = 0;
        ++generation;
    }

    void behalten(qint64 streamId, const QList<EpgEntry> &list)
    {
        // The earlier guide goes first, or its size and its place in `byUse` would remain:
        // replacing 1000 bytes by 1200 must raise the sum by 200 only.
        if (const auto at = held.find(streamId); at != held.end())
            entfernen(at);
        const qint64 now = clock->nowMs();
        Gehalten &g = held[streamId];
        g.entries = list;
        g.fetchedMs = now;
        g.bytes = groesse(list);
        bytes += g.bytes;
        benutzt(g, streamId);
        byTime.emplace(now, streamId);
        kuerzen();
    }
};

namespace {

QCoro::Task<QList<EpgEntry>> holenLauf(std::shared_ptr<EpgRepository::State> s, qint64 streamId)
{
    // Noted before the first wait and compared after each one that precedes storing, since access
    // can change while the coroutine is suspended.
    const quint64 generation = s->generation;
    const int revision = s->revision->value();
    const QString zugang = zugangKennung();
    const auto gleicherZugang = [&] {
        return s->generation == generation && s->revision->value() == revision && zugangKennung() == zugang;
    };

    co_await s->vorrat->bereit();
    if (std::optional<QList<EpgEntry>> stored = s->vorrat->holen(streamId)) {
        if (!gleicherZugang())
            co_return QList<EpgEntry>{};
        // Memory freshness counts from this moment, not from when the store received the guide.
        s->behalten(streamId, *stored);
        auto copy = *stored;
        co_return copy;
    }

    co_await s->slotNehmen();
    const ProviderResult<QList<EpgEntry>> result = co_await s->holen(streamId);
    // Given back before the result is judged, so a failed or discarded request does not keep its
    // slot.
    s->slotFreigeben();
    // A failure is not stored, so the next call asks again, whereas a successful but empty answer
    // is held in memory like any other guide.
    if (!result.ok() || !gleicherZugang())
        co_return QList<EpgEntry>{};
    s->behalten(streamId, result.value);
    s->vorrat->merken(streamId, result.value);
    auto copy = result.value;
    co_return copy;
}

// The look-ups below hold the state, never the repository: a repository deleted while a fetch runs leaves them
// working on the state, which lives as long as they need it.
std::optional<QList<EpgEntry>> frischIn(EpgRepository::State &s, qint64 streamId)
{
    const auto at = s.held.find(streamId);
    if (at == s.held.end() || s.clock->nowMs() - at->fetchedMs >= kFrischMs)
        return std::nullopt;
    // Looking counts as use, so even the const look-ups move a guide away from being dropped next.
    s.benutzt(*at, streamId);
    return at->entries;
}

QCoro::Task<QList<EpgEntry>> holenAus(std::shared_ptr<EpgRepository::State> state, qint64 streamId)
{
    state->aufraeumen();
    if (std::optional<QList<EpgEntry>> fresh = frischIn(*state, streamId)) {
        auto copy = *fresh;
        co_return copy;
    }
    PendingResults<qint64, QList<EpgEntry>>::Start start = [state, streamId] { return holenLauf(state, streamId); };
    co_return co_await state->pending.share(streamId, std::move(start));
}

QCoro::Task<QList<EpgEntry>> buendelAus(std::shared_ptr<EpgRepository::State> state, qint64 primary, qint64 fallback)
{
    QList<EpgEntry> first = co_await holenAus(state, primary);
    // With equal ids a second look-up could only repeat the same question.
    if (!first.isEmpty() || primary == fallback)
        co_return first;
    co_return co_await holenAus(state, fallback);
}

} // namespace

EpgRepository::EpgRepository(EpgVorrat &vorrat, Observable<int> &revision, Clock *clock, Holen holen)
    : m_state(std::make_shared<State>())
{
    m_state->vorrat = &vorrat;
    m_state->revision = &revision;
    m_state->clock = clock ? clock : &Clock::system();
    m_state->holen = holen ? std::move(holen) : Holen(&kurzEpgVomAnbieter);
    // The state may outlive this object while fetches run, so the listener works on the state.
    QObject::connect(&revision, &ObservableSignal::changed, &m_state->context,
                     [state = m_state.get()] { state->leeren(); });
}

EpgRepository::~EpgRepository() = default;

EpgRepository &EpgRepository::instance()
{
    // The store's own static is complete before this one is built and is therefore destroyed after
    // it.
    static EpgRepository repository(EpgVorrat::instance(), AppSettings::instance().revision);
    return repository;
}

QCoro::Task<QList<EpgEntry>> EpgRepository::get(qint64 streamId)
{
    return holenAus(m_state, streamId);
}

std::optional<QList<EpgEntry>> EpgRepository::bereitsDa(qint64 streamId) const
{
    return frischIn(*m_state, streamId);
}

std::optional<QList<EpgEntry>> EpgRepository::bereitsDaFuerBuendel(qint64 primary, qint64 fallback) const
{
    std::optional<QList<EpgEntry>> first = bereitsDa(primary);
    // An empty primary guide leads to the fallback just as an absent one does. If the fallback is
    // not in memory the answer is nullopt, even though the primary is known to be empty.
    if ((first && !first->isEmpty()) || primary == fallback)
        return first;
    return bereitsDa(fallback);
}

QCoro::Task<QList<EpgEntry>> EpgRepository::forBundle(qint64 primary, qint64 fallback)
{
    return buendelAus(m_state, primary, fallback);
}

void EpgRepository::clear()
{
    m_state->leeren();
}

void EpgRepository::setMaxBytes(qint64 bytes)
{
    // Negative bounds become 0, which holds nothing, as every guide counts at least 64 bytes.
    m_state->maxBytes = std::max<qint64>(0, bytes);
    m_state->kuerzen();
}

qint64 EpgRepository::heldBytes() const
{
    // Includes guides past their two hours until the next `get` or `forBundle` clears them out.
    return m_state->bytes;
}

int EpgRepository::heldCount() const
{
    return int(m_state->held.size());
}

} // namespace tolvek
