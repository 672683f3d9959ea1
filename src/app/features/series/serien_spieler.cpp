/*
 * Plays the episodes of one series on top of the shared playback core, whose hooks it overrides.
 * spielen() looks up the remembered position, clears the flags of the previous episode and opens
 * the stream. nachPosition() saves progress and updates the next-episode offer, and
 * finishEpisode() records the episode, then starts the next one or stops. m_folge ties this
 * together: while it is empty nothing is current and nothing is saved. After waiting,
 * finishEpisode() and stopPlayback() check that the player still exists before they touch it.
 */
#include "features/series/serien_spieler.h"

#include "core/config/app_settings.h"
#include "core/config/app_texte.h"
#include "core/diagnostics/crash_log.h"
#include "core/profiles/profile_manager.h"
#include "core/utils/detached_task.h"
#include "l10n/app_localizations.h"
#include "player/player_controller.h"
#include "root/messenger.h"

#include <QPointer>

namespace tolvek {

using std::chrono::milliseconds;

namespace {

qint64 sekunden(milliseconds d)
{
    // Cuts off fractions: 29 999 ms is logged as 29 s.
    return std::chrono::duration_cast<std::chrono::seconds>(d).count();
}

} // namespace

SerienSpieler::SerienSpieler(SeriesItem series, const XtreamConfig &zugang, std::function<SeriesDetails()> details,
                             Scheduler &scheduler, SerienSpielerUmgebung umgebung, QObject *parent)
    : PlaybackCore(zugang, true, scheduler, std::move(umgebung), parent), m_series(std::move(series)),
      m_details(std::move(details))
{}

SerienSpieler::~SerienSpieler()
{
    // stopPlayback() empties m_folge, so a player that was stopped before does not save a second
    // time here.
    if (!m_folge)
        return;
    const QString stand =
        QStringLiteral("%1 bei %2s von %3s").arg(kennung()).arg(sekunden(position())).arg(sekunden(dauer()));
    if (stelleLohnt()) {
        stelleSichern(position());
        CrashLog::note(QStringLiteral("FORTSCHRITT gespeichert beim Verlassen: ") + stand);
    } else {
        CrashLog::note(QStringLiteral("FORTSCHRITT NICHT gespeichert: ") + stand +
                       QStringLiteral(" (unter der Schwelle von 30 s oder ohne Laufzeit)"));
    }
}

QString SerienSpieler::kennung() const
{
    return m_folge ? QStringLiteral("S%1E%2").arg(m_folge->season()).arg(m_folge->episodeNumber()) : QString();
}

QString SerienSpieler::titel() const
{
    return m_folge ? m_folge->title() : QString();
}

PlaybackCore::Dauer SerienSpieler::ersatzStelle() const
{
    return wechselStelle(stromLief(), position(), oeffnungsStart());
}

void SerienSpieler::stelleSichern(Dauer stelle)
{
    // Needs a current episode, since m_folge is read unchecked. The save runs detached because
    // callers such as the destructor cannot wait for it.
    startDetached(ProfileManager::instance().saveEpisodeProgress(m_series.seriesId(), *m_folge, stelle, dauer(),
                                                                 m_series.title(), m_series.year()));
}

std::optional<QString> SerienSpieler::fehler() const
{
    // An error text from the core comes before the reason of a standstill.
    if (fehlerText())
        return fehlerText();
    const std::optional<Stillstand> grund = stillstandsGrund();
    if (!grund)
        return std::nullopt;
    const L t = AppTexte::texte();
    return *grund == Stillstand::bildNichtAbspielbar ? t.pdBildNichtAbspielbar() : t.pdStartStall();
}

void SerienSpieler::spielBegonnen()
{
    // spielen() does not reset this flag, so the signal comes once in the player's life, not once
    // per episode.
    if (!std::exchange(m_erstesSpielen, true))
        emit erstesSpielen();
}

void SerienSpieler::zuEnde()
{
    startDetached(finishEpisode());
}

QCoro::Task<bool> SerienSpieler::einrichten()
{
    QCoro::Task<bool> einrichtung = playerEinrichten();
    co_return co_await std::move(einrichtung);
}

QCoro::Task<> SerienSpieler::spielen(Episode folge)
{
    const ProfileManager &profile = ProfileManager::instance();
    // The episode's own progress comes first. The series entry counts only if it names this very
    // episode: an entry for S2E5 gives S2E6 no start position.
    std::optional<Dauer> gemerkt;
    if (const std::optional<MediaProgress> stand = profile.episodeProgressFor(folge.id()))
        gemerkt = stand->position();
    else if (const std::optional<SeriesResume> eintrag =
                 profile.seriesResumeFor(m_series.seriesId(), m_series.title(), m_series.year());
             eintrag && eintrag->season == folge.season() && eintrag->episodeNum == folge.episodeNumber())
        gemerkt = eintrag->position();
    // A position below the threshold is treated as none: 20 s remembered means a start from the
    // beginning.
    const std::optional<Dauer> startAt = gemerkt && *gemerkt > kMindestStelle ? gemerkt : std::nullopt;
    QString zeile =
        QStringLiteral("FORTSCHRITT gelesen: S%1E%2 \u2192 ").arg(folge.season()).arg(folge.episodeNumber());
    if (!gemerkt)
        zeile += QStringLiteral("nichts gemerkt");
    else
        zeile += QStringLiteral("%1s").arg(sekunden(*gemerkt)) +
                 (startAt ? QString() : QStringLiteral(" (unter 30 s, Start von vorn)"));
    CrashLog::note(zeile);

    startVorbereiten(startAt);
    // These flags belong to one episode. Left set, m_abgeschlossen would block every save of the
    // new episode and m_weiter would keep it from moving on at its end.
    m_abgeschlossen = m_weiter = m_abgelehnt = m_angeboten = false;
    m_folge = folge;
    emit gestartet();
    emit geaendert();
    QCoro::Task<> oeffnen = startOeffnen(folge.url(), startAt);
    co_await std::move(oeffnen);
}

bool SerienSpieler::nachPosition()
{
    // Saving goes first because it can finish the episode, so m_folge is checked after it.
    maybeSaveProgress();
    if (!m_folge)
        return true;
    const bool zeigen = zeigeNaechsteFolge();
    // The signals below follow a flip of the offer, not every position report.
    if (zeigen == m_angeboten)
        return false;
    m_angeboten = zeigen;
    emit geaendert();
    if (zeigen)
        emit naechsteFolgeErschienen();
    return true;
}

bool SerienSpieler::nearEnd() const
{
    // A length of 0 means it is not known yet, and the division below needs a positive one.
    if (dauer() <= milliseconds(0))
        return false;
    // The two limits meet at 1500 s. A 20 minute episode is near its end from 1080 s on by the
    // remaining time, a 50 minute one from 2760 s on by the share.
    return double(position().count()) / double(dauer().count()) >= kNaheAnteil || dauer() - position() <= kNaheRest;
}

std::optional<Episode> SerienSpieler::naechsteFolge() const
{
    if (!m_folge)
        return std::nullopt;
    const SeriesDetails details = m_details();
    std::optional<Episode> naechste;
    // The list may be in any order and have gaps: after episode 3, with 7 and 5 present, this
    // finds 5.
    for (const Episode &e : details.episodes.value(m_folge->season()))
        if (e.episodeNumber() > m_folge->episodeNumber() &&
            (!naechste || e.episodeNumber() < naechste->episodeNumber()))
            naechste = e;
    if (naechste)
        return naechste;
    // The map is sorted by season, so this walks upwards from the first season after the current
    // one. A season with an empty list is passed over.
    for (auto staffel = details.episodes.upperBound(m_folge->season()); staffel != details.episodes.cend(); ++staffel) {
        for (const Episode &e : staffel.value())
            if (!naechste || e.episodeNumber() < naechste->episodeNumber())
                naechste = e;
        if (naechste)
            return naechste;
    }
    return std::nullopt;
}

bool SerienSpieler::zeigeNaechsteFolge() const
{
    // The search for the next episode comes last, as it fetches the details and walks through
    // them.
    return !AppSettings::instance().naechsteFolgeAus && !m_abgelehnt && m_folge && dauer() > milliseconds(0) &&
           nearEnd() && naechsteFolge().has_value();
}

void SerienSpieler::bingeAbbrechen()
{
    // Clearing m_angeboten alone would not last: the next nachPosition() would bring the offer
    // back.
    m_abgelehnt = true;
    m_angeboten = false;
    emit geaendert();
}

void SerienSpieler::maybeSaveProgress(bool amEndeWeiter)
{
    if (!m_folge || dauer() <= milliseconds(0) || position() < kMindestStelle || m_abgeschlossen)
        return;
    // With 1 s left, an engine still playing or a call from stopPlayback() just saves; a stopped
    // engine goes on to finishEpisode().
    if (dauer() - position() > kEndeRest || playing() || !amEndeWeiter) {
        if (speicherSchrittErreicht())
            stelleSichern(position());
        return;
    }
    startDetached(finishEpisode());
}

QCoro::Task<> SerienSpieler::finishEpisode()
{
    // The player can be deleted while this coroutine waits; self is null then, and no member may
    // be touched.
    QPointer<SerienSpieler> self(this);
    if (!m_folge)
        co_return;
    // Episode and successor are settled before the wait, so the one recorded as next is also the
    // one started.
    const Episode folge = *m_folge;
    const std::optional<Episode> naechste = naechsteFolge();
    // Set before the wait, so a second call during the recording skips this block and moves on at
    // once. The first call then finds another episode or m_weiter set, and ends.
    if (!std::exchange(m_abgeschlossen, true)) {
        // If the player knows no length, the episode's own figure is used, or 0 without one.
        const Dauer laenge =
            dauer() > milliseconds(0) ? dauer() : std::chrono::seconds(folge.durationSecs().value_or(0));
        QCoro::Task<> merken = ProfileManager::instance().completeEpisode(m_series.seriesId(), folge, laenge, naechste,
                                                                          m_series.title(), m_series.year());
        co_await std::move(merken);
        if (!self || !m_folge || m_folge->id() != folge.id())
            co_return;
    }
    if (std::exchange(m_weiter, true))
        co_return;
    if (!naechste) {
        Messenger::instance().zeigen(AppTexte::texte().vsLastEpisodeDone());
        // The save inside stopPlayback() does nothing here, because m_abgeschlossen is already
        // set; the finished episode is not written back as half watched.
        QCoro::Task<> stop = stopPlayback();
        co_await std::move(stop);
        co_return;
    }
    QCoro::Task<> weiter = spielen(*naechste);
    co_await std::move(weiter);
}

QCoro::Task<> SerienSpieler::stopPlayback()
{
    QPointer<SerienSpieler> self(this);
    // A stop keeps the position; it never moves on to the next episode.
    maybeSaveProgress(false);
    // Taken now because m_folge is empty by the time gestoppt() needs the id.
    const qint64 folgenId = m_folge ? m_folge->id() : 0;
    QCoro::Task<> halt = anhalten();
    co_await std::move(halt);
    if (!self)
        co_return;
    // Cleared before the signals, so the page finds no current episode when it reacts to them.
    m_folge.reset();
    m_angeboten = false;
    emit geaendert();
    emit gestoppt(folgenId);
}

} // namespace tolvek
