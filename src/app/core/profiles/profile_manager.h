#pragma once

#include "core/config/optik.h"
#include "core/profiles/media_progress.h"
#include "core/profiles/profile.h"
#include "core/profiles/profile_files.h"
#include "core/sport/sport_ligen.h"
#include "core/utils/async_mutex.h"
#include "core/utils/linked_hash.h"
#include "core/utils/observable.h"
#include "core/utils/seam.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

class QObject;

namespace tolvek {

class Clock;
class Episode;
class Scheduler;
struct ProfileData;

/// The look and start-page fields that `ProfileManager::saveProfileLook` sets; a field left empty stays as it is.
struct ProfileLook
{
    std::optional<QString> accent{};
    std::optional<QString> glass{};
    std::optional<QString> language{};
    std::optional<QString> optik{};
    std::optional<bool> startseite{};
    std::optional<int> startStunden{};
    std::optional<bool> startFilme{};
    std::optional<bool> startSerien{};
    std::optional<QStringList> startFilmKategorien{};
    std::optional<QStringList> startSerienKategorien{};
};

/// The list preferences that `ProfileManager::saveUiPrefs` sets; a field left empty stays as it is.
struct UiPrefs
{
    std::optional<int> vodSort{};
    std::optional<int> seriesSort{};
    std::optional<bool> vodGrid{};
    std::optional<bool> seriesGrid{};
};

/// The profile store: the user profiles of the installation in "profiles.json" (with the copy
/// "profiles.bak.json"), the active one, the tombstones of deleted profiles that the sync spreads, and the look of
/// the active profile. The store owns its profiles: editing screens change the live object (`liveProfile`) and
/// save; readers take copies (`profiles`, `active`). A reload updates the live objects in place.
/// It also holds the active profile's data (favourites, watch list, last positions, list preferences, sport
/// picks, watch progress) from "profile_<id>.json": changes apply in memory at once and reach the file 3 s after
/// the first change of a burst.
/// Test doubles derive from it and replace what they need (`install`).
class ProfileManager : public Seam<ProfileManager>
{
public:
    /// The store on the process's clock and timers.
    ProfileManager();
    ProfileManager(Clock &clock, Scheduler &scheduler);
    ProfileManager(const ProfileManager &) = delete;
    ProfileManager &operator=(const ProfileManager &) = delete;
    virtual ~ProfileManager();

    // --- the store ---

    /// Loads the store: the file or its backup, a placeholder profile "Standard" on the first start, profiles of
    /// one name joined, untouched placeholders dropped, then the active profile's data and category order. A store file
    /// that exists but cannot be read, nor its backup, is left untouched: the store then runs in memory
    /// (`profilesUnlesbar`) and writes no store file until the next load.
    virtual QCoro::Task<> init();
    /// Loads the store again after the sync wrote new files; waits for a load that is running.
    QCoro::Task<> reload();

    /// The active profile: the live profile of `activeId`, else the first one; before the first load an empty one.
    virtual Profile active() const;
    /// The live profiles in stored order.
    virtual QList<Profile> profiles() const;
    /// The active profile's id; "default" before the first load.
    virtual QString activeId() const { return m_activeId; }
    /// Makes the live profile with this id active: writes the outgoing profile's pending data and the store, loads
    /// the profile's data and category order, applies its look and rebuilds the interface. Nothing when the id is the
    /// active one or no live profile has it.
    virtual QCoro::Task<> switchTo(QString id);

    /// The live objects that editing screens change before they save.
    QList<std::shared_ptr<Profile>> liveProfiles() const { return m_profiles; }
    /// The live object of the live profile with this id; null when there is none.
    std::shared_ptr<Profile> liveProfile(const QString &id) const;
    /// The id is this device's only live profile, which the store keeps whatever asks to delete it.
    bool isOnlyLive(const QString &id) const { return m_profiles.size() == 1 && m_profiles.first()->id == id; }
    QList<Profile> tombstones() const;
    QSet<QString> deletedIds() const;
    /// The application-support folder; empty until the first load.
    QString supportDir() const { return m_files.dir(); }
    /// The store file exists but neither it nor its backup could be read.
    bool profilesUnlesbar() const { return m_profilesUnlesbar; }
    /// The data file of a profile; empty until the first load and for an id that is not safe as a file name.
    QString datenDatei(const QString &id) const { return m_files.dataFile(id); }

    /// Adds a profile that does not become active, or answers the live profile of the same name (letter case and
    /// blanks aside). A blank name becomes "Profil <n>".
    QCoro::Task<std::shared_ptr<Profile>> createProfile(QString name, bool isKids);
    /// Writes the store after a screen changed profiles in place; `changed`, the edited profile, has the fields
    /// that differ from the last read or write stamped. False when the store file could not be written.
    QCoro::Task<bool> saveProfiles(std::shared_ptr<Profile> changed = {});
    /// Sets the given look fields of the live profile `id`, else of the active one, and writes the store.
    QCoro::Task<bool> saveProfileLook(QString id, ProfileLook look);
    /// Turns the live profile into a tombstone and deletes its files; the last live profile stays. Deleting the
    /// active profile switches to the first remaining one.
    QCoro::Task<> deleteProfile(QString id);

    /// Removes automatic placeholder profiles nobody used (no favourites, watch list or progress) while another
    /// profile exists; a placeholder that was active hands over to the first remaining profile.
    QCoro::Task<> dropUntouchedPlaceholder();
    /// The groups of two or more live profiles whose names are equal, letter case and surrounding blanks aside:
    /// each sorted by id, the groups in the order in which their names first occur.
    static QList<QList<Profile>> dedupeGroups(const QList<Profile> &profiles);

    /// Set once the first load has finished; the sync uploads nothing before, since the load may still find the
    /// store unreadable.
    Observable<bool> geladen{false};
    /// Raised on every profile switch and every save of the rail order.
    Observable<int> leisteRevision{0};
    /// Raised on every save of the sport picks.
    Observable<int> sportRevision{0};

    // --- the look of the active profile ---

    /// Applies the active profile's language, else the installation's; none follows the system.
    virtual void applyProfileLook();
    /// The accent name in effect: the profile's own, else the installation's.
    virtual QString effectiveAccent() const;
    /// The start-page look in effect: the profile's own, else the installation's.
    virtual Optik effectiveOptik() const;
    /// Whether glass panels are drawn: never from performance level 1 on; else the profile's choice, else the
    /// installation's.
    virtual bool effectiveGlass() const;
    /// The active profile's glass choice: "an", "aus", or empty to follow the installation.
    virtual QString glassChoice() const;

    // --- the active profile's data ---

    int vodSortIndex() const;
    int seriesSortIndex() const;
    bool vodGridView() const;
    bool seriesGridView() const;
    /// The home shell's last area.
    int lastTab() const;
    /// Favourite radio stations by their directory UUIDs.
    QStringList radioFavorites() const;
    /// Everything the data file holds, for the parts that read more than the accessors give.
    const ProfileData &daten() const { return *m_daten; }

    /// The live favourites in the order they were added.
    QList<qint64> favoritesFor() const;
    bool isFavorite(qint64 streamId) const;
    /// Adds or removes a live favourite and stamps the change.
    void toggleFavorite(qint64 streamId);
    /// Removes every live favourite, each stamped with the same time.
    void senderFavoritenLeeren();
    /// Whether the id is on the watch list of "vod" or "series".
    bool isGemerkt(const QString &section, qint64 id) const;
    /// Adds or removes an id on the watch list of "vod" or "series"; any other section is left alone.
    void toggleGemerkt(const QString &section, qint64 id);
    QList<qint64> gemerkteFor(const QString &section) const;
    void toggleRadioFavorite(const QString &uuid);
    void saveLastTab(int index);
    /// Stores the last opened category of a section; none is kept as an empty id.
    void saveLastCategory(const QString &section, const std::optional<QString> &categoryId);
    /// The last opened category of a section; none when absent or empty.
    std::optional<QString> lastCategoryFor(const QString &section) const;
    /// Sets the given list preferences, stamping only their keys.
    void saveUiPrefs(UiPrefs prefs);
    /// Writes pending data at once, without asking the sync for anything: a pull waits for it before it reads.
    QCoro::Task<> writePendingData();
    /// Writes pending data at once, then asks the sync for an upload. Before a pull and when the application
    /// goes to the background.
    QCoro::Task<> jetztSichern();
    /// The process ends and no event loop runs any more: hands the pending data to the file workers now, without
    /// waiting for a write under way, which they finish first. Nothing while data are loading.
    void datenVorDemEndeSchreiben();
    /// Moves the film and series favourites of a raw data-file object into its watch list; true when it did.
    static bool favoritenInsGemerkte(nlohmann::ordered_json &data);

    /// The active profile's league choice.
    virtual SportLigen sportLigen() const;
    /// Replaces the active profile's league choice after the sport data moved league keys. The stamp grows by
    /// one instead of taking the time, so a choice made on another device still wins.
    virtual QCoro::Task<> sportLigenNachziehen(SportLigen ligen);
    /// The active profile's favourite clubs, written as the calendar writes them.
    virtual QStringList sportVereine() const;
    /// Whether a league passes the league choice: everything passes an empty choice; otherwise a chosen country
    /// passes all its leagues (empty list) or the listed ones, and an event held for another country
    /// (`austragung`) passes when that whole country is chosen.
    bool sportPasst(const QString &land, const QString &liga, const QString &austragung = {}) const;
    /// The active profile's followed sports, by their value names.
    QStringList sportSportarten() const;
    /// Whether the active profile's ticker also reports goals.
    bool sportTickerTore() const;
    /// The active profile's ticker mode; none leaves the choice to the ticker.
    std::optional<QString> sportTickerModus() const;
    /// The active profile's rail order; empty for the default order.
    QList<int> bereichsleiste() const;
    /// Stores the active profile's sport picks, all stamped with one time; without a mode the stored mode and its
    /// stamp stay. Raises `sportRevision`.
    QCoro::Task<> saveSportAuswahl(QStringList sportarten, SportLigen ligen, QStringList vereine, bool tore,
                                   std::optional<QString> modus = std::nullopt);
    /// Stores the active profile's rail order. Raises `leisteRevision`.
    QCoro::Task<> saveBereichsleiste(QList<int> leiste);
    /// The clock of the change stamps, for the editors that stamp a data file of their own.
    Clock &stempelUhr() const { return m_clock; }

    /// The active profile's last live channel; 0 for none.
    virtual qint64 lastLiveChannel() const;
    /// Stores `streamId` as the active profile's last live channel.
    virtual QCoro::Task<> saveLastLiveChannel(qint64 streamId);

    // --- watch progress of the active profile ---
    // Records are kept under the provider's id and under `titleKey(title, year)`, so that they are found again
    // when the provider gives a title a new id. Clearing writes deleted records, which the sync spreads.

    /// Stores where a film was left.
    QCoro::Task<> saveMovieProgress(qint64 movieId, std::chrono::milliseconds position,
                                    std::chrono::milliseconds duration, QString title, std::optional<int> year);
    /// The progress to resume a film from: the id's entry when there is one, else the title's; none when finished.
    std::optional<MediaProgress> movieProgressFor(qint64 movieId, const QString &title, std::optional<int> year) const;
    QCoro::Task<> clearMovieProgress(qint64 movieId, QString title, std::optional<int> year);
    /// The films to continue, by id: not finished and watched for more than 30 s.
    LinkedHash<qint64, MediaProgress> unfinishedMovies() const;

    /// Stores where an episode was left and makes it the series' resume point.
    QCoro::Task<> saveEpisodeProgress(qint64 seriesId, Episode episode, std::chrono::milliseconds position,
                                      std::chrono::milliseconds duration, QString title, std::optional<int> year);
    /// The unfinished progress of an episode.
    std::optional<MediaProgress> episodeProgressFor(qint64 episodeId) const;
    bool episodeFinished(qint64 episodeId) const;
    /// The episode was played to its end: the series continues with `nextEpisode` at its start, or, after the
    /// last one, has no resume point (a deleted record).
    QCoro::Task<> completeEpisode(qint64 seriesId, Episode episode, std::chrono::milliseconds duration,
                                  std::optional<Episode> nextEpisode, QString title, std::optional<int> year);
    /// Where a series continues: the id's entry when there is one, else the title's; none when deleted.
    std::optional<SeriesResume> seriesResumeFor(qint64 seriesId, const QString &title, std::optional<int> year) const;
    /// The series to continue, by id.
    LinkedHash<qint64, SeriesResume> allSeriesResume() const;
    /// Forgets where a series continues; the episode it pointed to loses its progress too.
    QCoro::Task<> clearSeriesResume(qint64 seriesId, QString title, std::optional<int> year);

private:
    QCoro::Task<> load();
    bool readStore(const QString &text);
    QString storeText() const;
    QCoro::Task<bool> persistProfiles();
    void rememberStand();
    QStringList geaenderteFelder(const Profile &profile) const;
    const Profile &activeRef() const;
    bool isLive(const QString &id) const;
    void pushOrDefer();
    QString newId(const QString &prefix) const;
    QCoro::Task<> dedupe();
    QCoro::Task<bool> absorbData(QString member, QString survivor);
    QCoro::Task<bool> dropPlaceholders();
    QCoro::Task<bool> hasHistory(QString id);
    bool convertPlainPins();
    void persistData();
    void armWriteTimer();
    QCoro::Task<bool> writeDataNow();
    QCoro::Task<> loadData();

    Clock &m_clock;
    Scheduler &m_scheduler;
    ProfileFiles m_files;
    QList<std::shared_ptr<Profile>> m_profiles;
    QList<std::shared_ptr<Profile>> m_tombstones;
    QString m_activeId = QStringLiteral("default");
    bool m_profilesUnlesbar = false;
    bool m_initLaeuft = false;
    bool m_pushOffen = false;
    /// The compare fields of every live profile as last read or written: key to its encoded value.
    QHash<QString, OrderedMap<QString, QByteArray>> m_stand;
    /// `init` and `reload` never overlap.
    AsyncMutex m_loading;

    std::unique_ptr<ProfileData> m_daten;
    /// Whose data `m_daten` holds.
    QString m_datenProfil;
    /// Loads and writes of the data never overlap.
    AsyncMutex m_datenSperre;
    bool m_datenLaden = false;
    /// The armed write timer; a timer that fires with another number was cancelled.
    std::optional<quint64> m_schreibTimer;
    quint64 m_timerZaehler = 0;
    std::unique_ptr<QObject> m_timerContext;
};

} // namespace tolvek
