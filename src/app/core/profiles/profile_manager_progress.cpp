/*
 * Keeps playback positions in the active profile's data and works out where a film or a series
 * continues. A film record and a series' resume point are each written twice with one stamp, under
 * the id and under a key made from title and year, and lookups turn to the title key only when the
 * id has no record. Episode records exist under the episode id alone. Clearing writes a record
 * with `del` set over the old one. Each change fills the records first, then reports the touched
 * collections by name and calls `persistData`.
 */
#include "core/profiles/profile_manager.h"

#include "core/models/episode.h"
#include "core/profiles/profile_data.h"
#include "core/utils/change_stamp.h"
#include "core/utils/clock.h"

// The watch progress of the active profile: films and episodes, and where each series continues.

namespace tolvek {

namespace {

// Films at or below this position stay out of `unfinishedMovies`: the test is strict, so 30000 ms
// is left out and 30001 ms is listed.
constexpr qint64 kListedFromMs = 30'000;

// The names handed to `geaendert`; each one stands for the collection of the same name in the
// profile data.
const QString kMovies = QStringLiteral("movies");
const QString kMoviesByTitle = QStringLiteral("moviesByTitle");
const QString kEpisodes = QStringLiteral("episodes");
const QString kSeries = QStringLiteral("series");
const QString kSeriesByTitle = QStringLiteral("seriesByTitle");

// The "at" of the record under `key`, 0 when there is none: a new record is stamped after the one it replaces.
template <typename Records, typename Key> qint64 atOf(const Records &records, const Key &key)
{
    const auto *record = records.find(key);
    return record ? record->at : 0;
}

// The length in milliseconds, 0 when the episode gives none. The seconds are widened before the
// multiplication, so the product is computed in 64 bits: 2700 s gives 2700000.
qint64 episodeLengthMs(const Episode &episode)
{
    return qint64(episode.durationSecs().value_or(0)) * 1000;
}

// The caller passes the stamp in, so that the episode record and both copies of the resume point
// can share it.
SeriesResume resumeAt(const Episode &episode, qint64 pos, qint64 dur, qint64 at)
{
    return {.episodeId = episode.id(),
            .season = episode.season(),
            .episodeNum = episode.episodeNumber(),
            .title = episode.title(),
            .pos = pos,
            .dur = dur,
            .at = at};
}

// A resume point that is gone. A record instead of no entry: the sync would bring back a removed entry from any
// device that still holds it.
SeriesResume deletedResume(qint64 at)
{
    return {.episodeId = 0, .season = 0, .episodeNum = 0, .title = {}, .pos = 0, .dur = 0, .at = at, .del = true};
}

} // namespace

QCoro::Task<> ProfileManager::saveMovieProgress(qint64 movieId, std::chrono::milliseconds position,
                                                std::chrono::milliseconds duration, QString title,
                                                std::optional<int> year)
{
    const QString key = titleKey(title, year);
    // One stamp serves both entries, so it has to follow both old records. They can differ in age:
    // an id that was never saved counts as 0 while the title key may hold a recent record. Nothing
    // is awaited between reading the old stamps and inserting, so no other change on this thread
    // comes in between.
    const qint64 at = changeStamp(m_clock.nowMs(), {atOf(m_daten->movies, movieId), atOf(m_daten->moviesByTitle, key)});
    const MediaProgress record{.pos = position.count(), .dur = duration.count(), .at = at};
    m_daten->movies.insert(movieId, record);
    m_daten->moviesByTitle.insert(key, record);
    m_daten->geaendert(kMovies);
    m_daten->geaendert(kMoviesByTitle);
    persistData();
    co_return;
}

// The title key helps when the same film turns up under another id. A finished record under the id
// ends the lookup with nothing; the title is not asked then.
std::optional<MediaProgress> ProfileManager::movieProgressFor(qint64 movieId, const QString &title,
                                                              std::optional<int> year) const
{
    const MediaProgress *record = m_daten->movies.find(movieId);
    if (!record)
        record = m_daten->moviesByTitle.find(titleKey(title, year));
    if (!record || record->isFinished())
        return std::nullopt;
    return *record;
}

QCoro::Task<> ProfileManager::clearMovieProgress(qint64 movieId, QString title, std::optional<int> year)
{
    const QString key = titleKey(title, year);
    const qint64 at = changeStamp(m_clock.nowMs(), {atOf(m_daten->movies, movieId), atOf(m_daten->moviesByTitle, key)});
    const MediaProgress deleted{.pos = 0, .dur = 0, .at = at, .del = true};
    // Both entries are overwritten, even when there was nothing to clear. If only the id were, a
    // lookup of the same film under another id would still find the old position by its title.
    m_daten->movies.insert(movieId, deleted);
    m_daten->moviesByTitle.insert(key, deleted);
    m_daten->geaendert(kMovies);
    m_daten->geaendert(kMoviesByTitle);
    persistData();
    co_return;
}

LinkedHash<qint64, MediaProgress> ProfileManager::unfinishedMovies() const
{
    LinkedHash<qint64, MediaProgress> out;
    // Goes by id only, so a film is not listed a second time for its title entry. A deleted record
    // has position 0 and fails the test for the minimum position.
    for (const auto &[id, record] : m_daten->movies)
        if (!record.isFinished() && record.pos > kListedFromMs)
            out.insert(id, record);
    return out;
}

QCoro::Task<> ProfileManager::saveEpisodeProgress(qint64 seriesId, Episode episode, std::chrono::milliseconds position,
                                                  std::chrono::milliseconds duration, QString title,
                                                  std::optional<int> year)
{
    const QString key = titleKey(title, year);
    // Three records are replaced with one stamp, so it is taken after the newest of them.
    const qint64 now =
        changeStamp(m_clock.nowMs(), {atOf(m_daten->episodes, episode.id()), atOf(m_daten->series, seriesId),
                                      atOf(m_daten->seriesByTitle, key)});
    m_daten->episodes.insert(episode.id(), {.pos = position.count(), .dur = duration.count(), .at = now});
    const SeriesResume resume = resumeAt(episode, position.count(), duration.count(), now);
    // The resume point follows the episode saved last, whatever it named before: saving episode 2
    // after episode 5 moves it back to episode 2.
    m_daten->series.insert(seriesId, resume);
    m_daten->seriesByTitle.insert(key, resume);
    for (const QString &name : {kEpisodes, kSeries, kSeriesByTitle})
        m_daten->geaendert(name);
    persistData();
    co_return;
}

// There is no fallback by title here, because episodes are kept under their id alone.
std::optional<MediaProgress> ProfileManager::episodeProgressFor(qint64 episodeId) const
{
    const MediaProgress *record = m_daten->episodes.find(episodeId);
    if (!record || record->isFinished())
        return std::nullopt;
    return *record;
}

// False for an episode without a record as well as for one that was only begun.
bool ProfileManager::episodeFinished(qint64 episodeId) const
{
    const MediaProgress *record = m_daten->episodes.find(episodeId);
    return record && record->isFinished();
}

// Ends one episode and moves the series on in the same change: the episode's position is set to
// its length, and the resume point goes to the start of `nextEpisode`, or is marked deleted when
// there is none.
QCoro::Task<> ProfileManager::completeEpisode(qint64 seriesId, Episode episode, std::chrono::milliseconds duration,
                                              std::optional<Episode> nextEpisode, QString title,
                                              std::optional<int> year)
{
    const QString key = titleKey(title, year);
    const qint64 now =
        changeStamp(m_clock.nowMs(), {atOf(m_daten->episodes, episode.id()), atOf(m_daten->series, seriesId),
                                      atOf(m_daten->seriesByTitle, key)});
    // A player that reports no length passes less than 1 ms; the episode's own length stands in
    // then. With a duration of 0 and an episode of 1500 s, `length` becomes 1500000.
    qint64 length = duration.count();
    if (length < 1)
        length = episodeLengthMs(episode);
    m_daten->episodes.insert(episode.id(), {.pos = length, .dur = std::max<qint64>(length, 1), .at = now});
    // The next episode has not been played, so its length comes from its own data: one of 1500 s
    // starts with `pos` 0 and `dur` 1500000.
    const SeriesResume resume =
        nextEpisode ? resumeAt(*nextEpisode, 0, episodeLengthMs(*nextEpisode), now) : deletedResume(now);
    m_daten->series.insert(seriesId, resume);
    m_daten->seriesByTitle.insert(key, resume);
    for (const QString &name : {kEpisodes, kSeries, kSeriesByTitle})
        m_daten->geaendert(name);
    persistData();
    co_return;
}

// A deleted record under the id counts as found and ends the lookup, so an older entry under the
// title cannot bring the resume point back.
std::optional<SeriesResume> ProfileManager::seriesResumeFor(qint64 seriesId, const QString &title,
                                                            std::optional<int> year) const
{
    const SeriesResume *record = m_daten->series.find(seriesId);
    if (!record)
        record = m_daten->seriesByTitle.find(titleKey(title, year));
    if (!record || record->del)
        return std::nullopt;
    return *record;
}

LinkedHash<qint64, SeriesResume> ProfileManager::allSeriesResume() const
{
    LinkedHash<qint64, SeriesResume> out;
    // Only the entries by id are walked; a series known by its title key alone does not appear.
    for (const auto &[id, record] : m_daten->series)
        if (!record.del)
            out.insert(id, record);
    return out;
}

// Clears the resume point and also the position of the episode it names, so that this episode
// starts from the beginning too.
QCoro::Task<> ProfileManager::clearSeriesResume(qint64 seriesId, QString title, std::optional<int> year)
{
    const QString key = titleKey(title, year);
    qint64 now = changeStamp(m_clock.nowMs(), {atOf(m_daten->series, seriesId), atOf(m_daten->seriesByTitle, key)});
    // A deleted resume point names no episode.
    if (const SeriesResume *record = m_daten->series.find(seriesId); record && !record->del) {
        // The episode's record may be newer than both series entries, so the stamp is raised once
        // more and then used for all three. With the clock at 1000, a series entry at 900 and the
        // episode at 1200, this second call takes it past 1200.
        now = changeStamp(now, {atOf(m_daten->episodes, record->episodeId)});
        m_daten->episodes.insert(record->episodeId, {.pos = 0, .dur = 0, .at = now, .del = true});
        m_daten->geaendert(kEpisodes);
    }
    // This has to come after the episode was cleared: the insert overwrites the record from which
    // `episodeId` was read.
    m_daten->series.insert(seriesId, deletedResume(now));
    m_daten->seriesByTitle.insert(key, deletedResume(now));
    m_daten->geaendert(kSeries);
    m_daten->geaendert(kSeriesByTitle);
    persistData();
    co_return;
}

} // namespace tolvek
