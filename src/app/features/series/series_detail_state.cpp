/*
 * Runs the opening of a series page as coroutines that start side by side and meet through two
 * shared promises, one for the progress comparison and one for the player's set-up. Once details
 * with episodes have arrived, an automatic start may follow; it waits on one or both promises
 * before it hands an episode to the player. The shown season, its episodes and the resume point
 * are worked out afresh on each call from the loaded details, the profile and the player, so a
 * view rereads them after a signal. The page can be destroyed during a wait, so the loading and
 * the automatic starts test a QPointer before they touch it again.
 */
#include "features/series/series_detail_state.h"

#include "core/profiles/profile_manager.h"
#include "core/recording/recording_names.h"
#include "core/utils/detached_task.h"
#include "core/utils/mit_frist.h"
#include "core/utils/scheduler.h"
#include "features/series/episoden_spieler.h"

#include <QCoro/QCoroFuture>
#include <QPointer>

#include <algorithm>

namespace tolvek {

namespace {

// Wraps the future in a task, the form in which `spielerAbwarten` hands it to `mitFrist`.
QCoro::Task<bool> ergebnisVon(QFuture<bool> zukunft)
{
    co_return co_await zukunft;
}

// A task that already has its answer: `fskSichern` knows the id, while `fskSpeichern` is given a
// task that yields one.
QCoro::Task<std::optional<qint64>> gefunden(qint64 tvId)
{
    co_return tvId;
}

// Returns a copy, not an iterator or pointer, because callers pass temporary lists from `value()`
// that are gone after the call.
std::optional<Episode> ersteMit(const QList<Episode> &folgen, const std::function<bool(const Episode &)> &passt)
{
    const auto treffer = std::find_if(folgen.cbegin(), folgen.cend(), passt);
    return treffer == folgen.cend() ? std::nullopt : std::optional<Episode>(*treffer);
}

} // namespace

// The base class is initialised first, so it reads `series` and `umgebung` before they are moved
// into the members.
SeriesDetailState::SeriesDetailState(SeriesItem series, XtreamClient client, bool autoResume, bool vonVorne,
                                     SeriesDetailUmgebung umgebung, QObject *parent)
    : DetailSeitenState(DetailArt::serie, series.seriesId(), umgebung.scheduler, umgebung.tmdb, autoResume || vonVorne,
                        parent),
      m_series(std::move(series)), m_client(std::move(client)), m_autoResume(autoResume), m_vonVorne(vonVorne),
      m_umgebung(std::move(umgebung)), m_abgleich(std::make_shared<QPromise<void>>()),
      m_einrichtung(std::make_shared<QPromise<bool>>())
{
    m_abgleich->start();
    m_einrichtung->start();
}

SeriesDetailState::~SeriesDetailState() = default;

void SeriesDetailState::start()
{
    // A repeated call ends here, so the steps below and their promises are not run twice.
    if (!beginnen())
        return;
    startDetached(detailsLaden());
    startDetached(abgleichen(m_abgleich));
    warteBeginnen();
    startDetached(besetzungLaden());
    startDetached(spielerEinrichten());
}

QCoro::Task<> SeriesDetailState::detailsLaden()
{
    QPointer<SeriesDetailState> self(this);
    ProviderResult<SeriesDetails> ergebnis;
    // An exception becomes a failed result, so the code below still marks the request as ended and
    // tells the view.
    try {
        QCoro::Task<ProviderResult<SeriesDetails>> frage = m_umgebung.details
                                                               ? m_umgebung.details(m_series.seriesId())
                                                               : m_client.getSeriesDetails(m_series.seriesId());
        ergebnis = co_await std::move(frage);
    } catch (const std::exception &e) {
        ergebnis = ProviderResult<SeriesDetails>::failed({QString::fromUtf8(e.what())});
    }
    if (!self)
        co_return;
    // Set before the signals, so that a listener can tell a series without episodes from one that
    // is still loading. After a failure `m_details` stays empty.
    m_detailsFertig = true;
    if (ergebnis.ok())
        m_details = std::move(ergebnis.value);
    Q_EMIT folgenGeaendert();
    Q_EMIT changed();
    // `vonVorneStarten` takes the first season of the map, which needs at least one entry.
    if (m_details.episodes.isEmpty())
        co_return;
    // Starting from the beginning wins when both flags are set.
    if (m_vonVorne)
        startDetached(vonVorneStarten());
    else if (m_autoResume)
        startDetached(automatischFortsetzen());
}

QCoro::Task<> SeriesDetailState::spielerEinrichten()
{
    QPointer<SeriesDetailState> self(this);
    // Own share of the promise: it can still be finished when the page has gone during the set-up.
    const std::shared_ptr<QPromise<bool>> fertig = m_einrichtung;
    EpisodenSpieler *spieler = m_umgebung.spieler;
    bool bereit = false;
    std::optional<QString> fehler;
    if (spieler) {
        try {
            QCoro::Task<bool> einrichten = spieler->einrichten();
            bereit = co_await std::move(einrichten);
        } catch (const std::exception &e) {
            fehler = QString::fromUtf8(e.what());
        }
        // The player is asked for its error only while the page exists, and a caught exception's
        // text is kept in preference to it.
        if (self && !bereit && !fehler)
            fehler = spieler->fehler();
    }
    // Finished before the early return, so that waiting coroutines are released in each case;
    // without a player the result is false.
    fertig->addResult(bereit);
    fertig->finish();
    if (!self || !spieler)
        co_return;
    m_spielerBereit = bereit;
    m_einrichtungsFehler = fehler;
    Q_EMIT changed();
}

QCoro::Task<bool> SeriesDetailState::spielerAbwarten()
{
    QPointer<SeriesDetailState> self(this);
    if (!m_umgebung.spieler)
        co_return false;
    QCoro::Task<std::optional<bool>> frist =
        mitFrist(scheduler(), kSpielerFristMs, ergebnisVon(m_einrichtung->future()));
    const std::optional<bool> bereit = co_await std::move(frist);
    // A wait that ended without a value counts as not ready.
    co_return self &&bereit.value_or(false);
}

QCoro::Task<> SeriesDetailState::automatischFortsetzen()
{
    QPointer<SeriesDetailState> self(this);
    // The resume entry is read after the comparison, so that progress fetched from elsewhere can
    // decide which episode starts.
    const QFuture<void> abgleich = m_abgleich->future();
    co_await abgleich;
    if (!self)
        co_return;
    const std::optional<SeriesResume> eintrag =
        ProfileManager::instance().seriesResumeFor(m_series.seriesId(), m_series.title(), m_series.year());
    if (!eintrag)
        co_return;
    // The episode is sought in three steps: by id in the entry's season, by id in all seasons,
    // then by number in the entry's season. With an entry for season 2, number 5, id 77, an
    // episode 77 now listed under season 3 is taken from there; if id 77 is nowhere, episode 5 of
    // season 2 is taken. Numbers recur in each season, so they are not sought in the others.
    const auto mitId = [&](const Episode &e) { return e.id() == eintrag->episodeId; };
    std::optional<Episode> folge = ersteMit(m_details.episodes.value(eintrag->season), mitId);
    for (auto staffel = m_details.episodes.cbegin(); !folge && staffel != m_details.episodes.cend(); ++staffel)
        folge = ersteMit(staffel.value(), mitId);
    if (!folge)
        folge = ersteMit(m_details.episodes.value(eintrag->season),
                         [&](const Episode &e) { return e.episodeNumber() == eintrag->episodeNum; });
    if (!folge)
        co_return;
    QCoro::Task<bool> warten = spielerAbwarten();
    const bool bereit = co_await std::move(warten);
    // An episode the user started meanwhile stays.
    if (!self || !bereit || aktuelleFolge())
        co_return;
    // Takes the season of the episode found, which can differ from the entry's after the search by
    // id.
    waehleStaffel(folge->season());
    QCoro::Task<> spiel = spielen(*folge);
    co_await std::move(spiel);
}

QCoro::Task<> SeriesDetailState::vonVorneStarten()
{
    QPointer<SeriesDetailState> self(this);
    // A copy of the lowest season's list, so that sorting leaves the order shown on the page
    // alone.
    QList<Episode> folgen = m_details.episodes.first();
    if (folgen.isEmpty())
        co_return;
    // The provider's order need not follow the numbers: 3, 1, 2 starts with 1. Episodes with equal
    // numbers keep their order.
    std::stable_sort(folgen.begin(), folgen.end(),
                     [](const Episode &a, const Episode &b) { return a.episodeNumber() < b.episodeNumber(); });
    const Episode erste = folgen.first();
    // Zero progress is saved before the wait for the player, so the restart is recorded even if
    // the player never becomes ready.
    QCoro::Task<> merken =
        ProfileManager::instance().saveEpisodeProgress(m_series.seriesId(), erste, std::chrono::milliseconds(0),
                                                       std::chrono::milliseconds(0), m_series.title(), m_series.year());
    co_await std::move(merken);
    if (!self)
        co_return;
    Q_EMIT changed();
    QCoro::Task<bool> warten = spielerAbwarten();
    const bool bereit = co_await std::move(warten);
    if (!self || !bereit)
        co_return;
    QCoro::Task<> spiel = spielen(erste);
    co_await std::move(spiel);
}

QCoro::Task<QList<Person>> SeriesDetailState::besetzungFragen(TmdbClient client)
{
    QPointer<SeriesDetailState> self(this);
    QCoro::Task<std::optional<qint64>> suche = client.findTvId(m_series.title(), m_series.year());
    const std::optional<qint64> id = co_await std::move(suche);
    if (!self || !id)
        co_return {};
    QCoro::Task<> alter = fskSichern(client, *id);
    co_await std::move(alter);
    // Not awaited, so a slow trailer lookup does not hold up the cast. The cast request below uses
    // only the coroutine's own copies and needs no page.
    if (self)
        startDetached(trailerWaehlen(client, *id));
    QCoro::Task<QList<Person>> frage = client.getTvCast(*id);
    co_return co_await std::move(frage);
}

QCoro::Task<> SeriesDetailState::fskSichern(TmdbClient client, qint64 tvId)
{
    // An exception that left this method would end `besetzungFragen` before it asks for the cast.
    try {
        QCoro::Task<bool> pruefung = fskFehlt();
        const bool fehlt = co_await std::move(pruefung);
        if (!fehlt)
            co_return;
        QCoro::Task<> sichern = fskSpeichern(client, gefunden(tvId));
        co_await std::move(sichern);
    } catch (...) {
        // The rating stays unknown; the lists look it up another time.
    }
}

QString SeriesDetailState::beschreibung() const
{
    // Trimmed before the test, so a plot of mere spaces also falls back to the series' own.
    const QString plot = m_details.plot.value_or(QString()).trimmed();
    return plot.isEmpty() ? m_series.plot().value_or(QString()).trimmed() : plot;
}

std::optional<int> SeriesDetailState::gezeigteStaffel() const
{
    if (m_staffel)
        return m_staffel;
    if (m_details.episodes.isEmpty())
        return std::nullopt;
    return m_details.episodes.firstKey();
}

void SeriesDetailState::waehleStaffel(int staffel)
{
    // Read before the assignment and compared with the shown season, not the chosen one. With
    // seasons 1 and 2 and none chosen yet, choosing 1 emits only `changed`, while choosing 2 also
    // has the rows rebuilt.
    const std::optional<int> vorher = gezeigteStaffel();
    m_staffel = staffel;
    if (vorher != staffel)
        Q_EMIT folgenGeaendert();
    Q_EMIT changed();
}

QList<Episode> SeriesDetailState::folgen() const
{
    const std::optional<int> staffel = gezeigteStaffel();
    // A chosen season that the details lack gives an empty list.
    return staffel ? m_details.episodes.value(*staffel) : QList<Episode>();
}

std::optional<SeriesDetailState::Fortsetzung> SeriesDetailState::fortsetzung() const
{
    const ProfileManager &profile = ProfileManager::instance();
    const std::optional<SeriesResume> eintrag =
        profile.seriesResumeFor(m_series.seriesId(), m_series.title(), m_series.year());
    if (!eintrag)
        return std::nullopt;
    if (const std::optional<Episode> aktuell = aktuelleFolge(); aktuell && aktuell->id() == eintrag->episodeId)
        return std::nullopt;
    // Stays within the entry's season, unlike `automatischFortsetzen`; `fortsetzen` relies on this
    // when it shows the entry's season.
    const QList<Episode> staffel = m_details.episodes.value(eintrag->season);
    std::optional<Episode> folge = ersteMit(staffel, [&](const Episode &e) { return e.id() == eintrag->episodeId; });
    if (!folge)
        folge = ersteMit(staffel, [&](const Episode &e) { return e.episodeNumber() == eintrag->episodeNum; });
    if (!folge)
        return std::nullopt;
    // The episode's own progress takes precedence over the position in the series entry. It is
    // looked up by the entry's id, even when the episode was matched by its number.
    const std::optional<MediaProgress> stand = profile.episodeProgressFor(eintrag->episodeId);
    return Fortsetzung{*folge, stand ? stand->position() : eintrag->position(), *eintrag};
}

std::optional<QString> SeriesDetailState::spielerFehler() const
{
    // A stored set-up error comes before whatever the player reports now.
    if (m_einrichtungsFehler)
        return m_einrichtungsFehler;
    return m_umgebung.spieler ? m_umgebung.spieler->fehler() : std::nullopt;
}

std::optional<Episode> SeriesDetailState::aktuelleFolge() const
{
    return m_umgebung.spieler ? m_umgebung.spieler->aktuelleFolge() : std::nullopt;
}

QCoro::Task<> SeriesDetailState::spielen(Episode folge)
{
    QPointer<SeriesDetailState> self(this);
    if (!m_spielerBereit || !m_umgebung.spieler)
        co_return;
    QCoro::Task<> spiel = m_umgebung.spieler->spielen(std::move(folge));
    co_await std::move(spiel);
    if (self)
        Q_EMIT changed();
}

QCoro::Task<> SeriesDetailState::fortsetzen()
{
    const std::optional<Fortsetzung> weiter = fortsetzung();
    // Checked before the season changes, so the page does not jump to another season when nothing
    // can be played.
    if (!weiter || !m_spielerBereit)
        co_return;
    waehleStaffel(weiter->eintrag.season);
    QCoro::Task<> spiel = spielen(weiter->folge);
    co_await std::move(spiel);
}

QList<Episode> SeriesDetailState::folgenFuer(const QString &wahl) const
{
    if (wahl == QLatin1String("season"))
        return folgen();
    QList<Episode> alle;
    if (wahl == QLatin1String("all"))
        for (const QList<Episode> &staffel : m_details.episodes)
            alle += staffel;
    // A choice other than the two known ones gives an empty list, for which `herunterladen` queues
    // nothing.
    return alle;
}

QCoro::Task<SeriesDownloadStart> SeriesDetailState::herunterladen(QList<Episode> folgen)
{
    if (folgen.isEmpty())
        co_return SeriesDownloadStart{};
    QList<SeriesEpisode> eintraege;
    eintraege.reserve(folgen.size());
    for (const Episode &folge : folgen) {
        const std::optional<int> dauer = folge.durationSecs();
        // An unknown duration stays unset instead of becoming 0. The name joins series, number and
        // episode title: "Nordlicht", season 1, episode 2, "Ankunft" gives "Nordlicht S01E02
        // Ankunft".
        eintraege << SeriesEpisode{
            dauer ? std::optional<qint64>(*dauer) : std::nullopt, endungAusAdresse(folge.url()),
            m_series.title() + QLatin1Char(' ') + kennung(folge) + QLatin1Char(' ') + folge.title(), folge.url()};
    }
    const std::optional<int> alter = fsk();
    const std::optional<qint64> fskWert = alter ? std::optional<qint64>(*alter) : std::nullopt;
    QCoro::Task<SeriesDownloadStart> start =
        m_umgebung.herunterladen
            ? m_umgebung.herunterladen(m_series.cover(), std::move(eintraege), fskWert, m_series.title())
            : RecordingService::instance().startSeriesDownload(m_series.cover(), std::move(eintraege), fskWert,
                                                               m_series.title());
    co_return co_await std::move(start);
}

QString SeriesDetailState::kennung(int staffel, int folge)
{
    // Two is the minimum width, so longer numbers are not cut: season 1, episode 112 gives
    // "S01E112".
    return QStringLiteral("S%1E%2").arg(staffel, 2, 10, QLatin1Char('0')).arg(folge, 2, 10, QLatin1Char('0'));
}

} // namespace tolvek
