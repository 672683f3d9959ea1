#include "features/vod/film_player_state.h"

#include "core/profiles/media_progress.h"
#include "core/profiles/profile_manager.h"
#include "core/utils/detached_task.h"
#include "features/vod/vod_detail_state.h"
#include "player/player_controller.h"

#include <QCoro/QCoroFuture>
#include <QPointer>

namespace tolvek {

using std::chrono::milliseconds;

namespace {

QCoro::Task<> speichern(qint64 id, milliseconds stelle, milliseconds dauer, QString titel, std::optional<int> jahr)
{
    co_await ProfileManager::instance().saveMovieProgress(id, stelle, dauer, std::move(titel), jahr);
}

} // namespace

FilmPlayerState::FilmPlayerState(VodDetailState &seite, bool unterbau, Scheduler &scheduler,
                                 FilmPlayerUmgebung umgebung, QObject *parent)
    : PlaybackCore(seite.client().config(), unterbau, scheduler, umgebung, parent), m_seite(seite),
      m_unterbau(unterbau), m_speichern(std::move(umgebung.speichern))
{
    if (!m_speichern)
        m_speichern = speichern;
}

FilmPlayerState::~FilmPlayerState()
{
    // Leaving keeps the position reached, whatever the regular saves did.
    if (m_gestartet && stelleLohnt())
        startDetached(sichern(position()));
}

QString FilmPlayerState::titel() const
{
    return m_seite.aktiv().title();
}

PlaybackCore::Dauer FilmPlayerState::ersatzStelle() const
{
    return rettungsStelle(position(), oeffnungsStart());
}

void FilmPlayerState::stelleSichern(Dauer stelle)
{
    startDetached(sichern(stelle));
}

void FilmPlayerState::spielBegonnen()
{
    m_seite.wiedergabeBegonnen();
}

void FilmPlayerState::zuEnde()
{
    // The engine also reports an end when the connection breaks off mid-film: only near the end is it the film's.
    if (nearEnd())
        startDetached(onMovieEnd());
    else
        abgebrochen();
}

bool FilmPlayerState::nachPosition()
{
    maybeSaveProgress();
    return false;
}

QCoro::Task<> FilmPlayerState::initPlayer()
{
    QPointer<FilmPlayerState> self(this);
    QCoro::Task<bool> einrichtung = playerEinrichten();
    const bool eingerichtet = co_await std::move(einrichtung);
    if (!self || !eingerichtet)
        co_return; // no engine: nothing plays, and its reason is shown
    m_bereit = true;
    emit bereitGeworden();
    emit geaendert();
    if (m_seite.autoPlay())
        startDetached(startPlayback());
}

QCoro::Task<> FilmPlayerState::startPlayback()
{
    // A second press while the sync check runs is the same start.
    if (!m_bereit || m_startWartet)
        co_return;
    QPointer<FilmPlayerState> self(this);
    // A position saved on another device counts: the sync check has had its (short) say first.
    m_startWartet = true;
    const QFuture<void> abgleich = m_seite.abgleich();
    co_await abgleich;
    if (!self)
        co_return;
    m_startWartet = false;
    m_fertigGesichert = false;
    const VodItem &film = m_seite.film();
    const std::optional<MediaProgress> stand =
        ProfileManager::instance().movieProgressFor(m_seite.aktiv().streamId(), film.title(), film.year());
    const std::optional<Dauer> startAt =
        stand && stand->position() > kMindestStelle ? std::optional<Dauer>(stand->position()) : std::nullopt;
    startVorbereiten(startAt);
    m_gestartet = true;
    emit wiedergabeGestartet();
    emit geaendert();
    QCoro::Task<> oeffnen = startOeffnen(m_seite.aktiv().url(), startAt);
    co_await std::move(oeffnen);
}

bool FilmPlayerState::nearEnd() const
{
    if (dauer() <= milliseconds(0))
        return false;
    return MediaProgress{.pos = position().count(), .dur = dauer().count()}.isFinished();
}

void FilmPlayerState::maybeSaveProgress()
{
    if (!m_gestartet || dauer() <= milliseconds(0) || position() < kMindestStelle)
        return;
    if (nearEnd()) {
        if (std::exchange(m_fertigGesichert, true))
            return;
        startDetached(sichern(dauer()));
        return;
    }
    if (speicherSchrittErreicht())
        startDetached(sichern(position()));
}

QCoro::Task<> FilmPlayerState::sichern(Dauer stelle)
{
    const VodItem &film = m_seite.film();
    QCoro::Task<> sicherung = m_speichern(m_seite.aktiv().streamId(), stelle, dauer(), film.title(), film.year());
    co_await std::move(sicherung);
}

QCoro::Task<> FilmPlayerState::onMovieEnd()
{
    QPointer<FilmPlayerState> self(this);
    if (!std::exchange(m_fertigGesichert, true)) {
        QCoro::Task<> sicherung = sichern(dauer());
        co_await std::move(sicherung);
        if (!self)
            co_return;
    }
    emit filmZuEnde();
}

QCoro::Task<> FilmPlayerState::stopPlayback()
{
    QPointer<FilmPlayerState> self(this);
    maybeSaveProgress();
    QCoro::Task<> halt = anhalten();
    co_await std::move(halt);
    if (!self)
        co_return;
    m_gestartet = false;
    emit geaendert();
}

QCoro::Task<> FilmPlayerState::switchVariant(VodItem variante)
{
    if (variante.streamId() == m_seite.aktiv().streamId())
        co_return;
    // Like a restart: until the engine reports 10 s, the film is where its opening started.
    const Dauer stelle = ersatzStelle();
    m_seite.waehleVariante(variante);
    if (!m_gestartet)
        co_return;
    QCoro::Task<> oeffnen = umOeffnen(variante.url(), stelle);
    co_await std::move(oeffnen);
}

QCoro::Task<> FilmPlayerState::unterbauWechseln()
{
    QPointer<FilmPlayerState> self(this);
    const Dauer stelle = ersatzStelle();
    // The new page decides by its own 30-s rule; any point reached is kept for it.
    if (stelle > milliseconds(0)) {
        QCoro::Task<> sicherung = sichern(stelle);
        co_await std::move(sicherung);
    }
    if (self)
        emit neuStarten(m_seite.aktiv(), !m_unterbau);
}

} // namespace tolvek
