/*
 * Tracks the open players of the whole process and quiets them when the app goes away. anmelden
 * and abmelden maintain one shared state, which also lists the films now playing; when the last of
 * them stops, the hook from setBeiFilmStopp runs. Lifecycle phases take effect only after start:
 * paused and detached pause the films and stop the live streams, and until resumed a newly
 * registered player is stopped at once.
 */
#include "core/playback/player_registry.h"

#include "core/diagnostics/crash_log.h"
#include "core/playback/registrierter_player.h"
#include "core/utils/detached_task.h"

#include <QHash>
#include <QList>
#include <QPointer>

namespace tolvek {

namespace {

struct Zustand
{
    // Plain pointers: a player has to withdraw through abmelden before it is destroyed, since
    // kopie and uebersicht use what is listed here.
    QList<RegistrierterPlayer *> offen;
    QList<RegistrierterPlayer *> spielend;
    QHash<RegistrierterPlayer *, QMetaObject::Connection> abos;
    bool weg = false;
    bool gestartet = false;
    std::optional<LebensPhase> phase;
    std::function<void(const QString &)> beiFilmStopp;
};

Zustand &zustand()
{
    static Zustand z;
    return z;
}

QString phasenName(LebensPhase phase)
{
    switch (phase) {
    case LebensPhase::resumed:
        return QStringLiteral("resumed");
    case LebensPhase::inactive:
        return QStringLiteral("inactive");
    case LebensPhase::hidden:
        return QStringLiteral("hidden");
    case LebensPhase::paused:
        return QStringLiteral("paused");
    case LebensPhase::detached:
        return QStringLiteral("detached");
    }
    return {};
}

void filmGestoppt(const QString &grund)
{
    // Callers take the player out of spielend first; while another film still plays, the hook
    // stays silent.
    if (zustand().spielend.isEmpty() && zustand().beiFilmStopp)
        zustand().beiFilmStopp(grund);
}

// Guarded pointers in a separate list, because players may register, withdraw or be destroyed
// while one of them is awaited.
QList<QPointer<RegistrierterPlayer>> kopie()
{
    QList<QPointer<RegistrierterPlayer>> out;
    for (RegistrierterPlayer *p : std::as_const(zustand().offen))
        out << QPointer<RegistrierterPlayer>(p);
    return out;
}

// A player that went away while an earlier one was awaited is skipped.
QCoro::Task<> anhaltenOderStoppen(QList<QPointer<RegistrierterPlayer>> players, bool nurLiveStoppen)
{
    for (const QPointer<RegistrierterPlayer> &player : players) {
        if (!player)
            continue;
        // One player's exception must not keep the ones after it from being halted.
        try {
            if (nurLiveStoppen && !player->live())
                co_await player->pause();
            else
                co_await player->stop();
        } catch (...) {
        }
    }
}

QCoro::Task<> stillStoppen(QPointer<RegistrierterPlayer> player)
{
    if (!player)
        co_return;
    try {
        co_await player->stop();
    } catch (...) {
    }
}

} // namespace

PlayerRegistry &PlayerRegistry::instance()
{
    static PlayerRegistry registry;
    return registry;
}

void PlayerRegistry::start()
{
    zustand().gestartet = true;
}

void PlayerRegistry::didChangeAppLifecycleState(LebensPhase phase)
{
    if (!zustand().gestartet)
        return;
    zustand().phase = phase;
    switch (phase) {
    // Neither phase touches weg: on a way back from paused through hidden and inactive, new
    // players are still stopped until resumed arrives.
    case LebensPhase::hidden:
    case LebensPhase::inactive:
        break;
    case LebensPhase::resumed:
        zustand().weg = false;
        break;
    case LebensPhase::paused:
    case LebensPhase::detached:
        // Set before the halt begins, so that a player registering while the others are awaited is
        // caught by anmelden.
        zustand().weg = true;
        startDetached(alleAnhalten(phasenName(phase)));
        emit imHintergrund();
        break;
    }
    emit phaseGeaendert(phase);
}

bool PlayerRegistry::istWeg(LebensPhase phase)
{
    return phase == LebensPhase::paused || phase == LebensPhase::detached;
}

bool PlayerRegistry::weg()
{
    return zustand().weg;
}

std::optional<LebensPhase> PlayerRegistry::letztePhase()
{
    return zustand().phase;
}

void PlayerRegistry::setBeiFilmStopp(std::function<void(const QString &)> hook)
{
    zustand().beiFilmStopp = std::move(hook);
}

void PlayerRegistry::anmelden(RegistrierterPlayer *player)
{
    // A second registration would connect playingChanged again and overwrite the first connection
    // in abos, which abmelden could then no longer cut.
    if (!player || zustand().offen.contains(player))
        return;
    zustand().offen.append(player);
    QObject::connect(player, &RegistrierterPlayer::keinTon, &instance(), &PlayerRegistry::ohneTon,
                     Qt::UniqueConnection);
    if (!player->live()) {
        zustand().abos.insert(
            player, QObject::connect(player, &RegistrierterPlayer::playingChanged, player, [player](bool playing) {
                if (playing) {
                    if (!zustand().spielend.contains(player))
                        zustand().spielend.append(player);
                } else if (zustand().spielend.removeOne(player)) {
                    // removeOne succeeds only for a film counted as playing, so repeated reports
                    // of not playing do not run the hook again.
                    filmGestoppt(QStringLiteral("pausiert"));
                }
            }));
    }
    if (zustand().weg) {
        CrashLog::note(QStringLiteral("PLAYER im Hintergrund angemeldet \u2014 sofort still"));
        startDetached(stillStoppen(player));
    }
}

void PlayerRegistry::abmelden(RegistrierterPlayer *player)
{
    if (!zustand().offen.removeOne(player))
        return;
    // Cut before the film leaves spielend, so a late playingChanged cannot put the withdrawn
    // pointer back.
    if (zustand().abos.contains(player))
        QObject::disconnect(zustand().abos.take(player));
    const bool spielte = zustand().spielend.removeOne(player);
    // The player must still be alive here, as live is asked after it has left the lists. Closing a
    // paused film also reports a stop, with its own reason.
    if (!player->live())
        filmGestoppt(spielte ? QStringLiteral("geschlossen") : QStringLiteral("geschlossen (pausiert)"));
}

QCoro::Task<> PlayerRegistry::alleAnhalten(QString grund)
{
    if (zustand().offen.isEmpty())
        co_return;
    CrashLog::note(QStringLiteral("PLAYER ANHALTEN (%1): %2 offen").arg(grund).arg(zustand().offen.size()));
    co_await anhaltenOderStoppen(kopie(), true);
}

QCoro::Task<> PlayerRegistry::alleStoppen(QString grund)
{
    if (zustand().offen.isEmpty())
        co_return;
    CrashLog::note(QStringLiteral("PLAYER STOPP (%1): %2 offen").arg(grund).arg(zustand().offen.size()));
    co_await anhaltenOderStoppen(kopie(), false);
}

bool PlayerRegistry::filmLaeuft()
{
    return !zustand().spielend.isEmpty();
}

int PlayerRegistry::offen()
{
    return int(zustand().offen.size());
}

QString PlayerRegistry::uebersicht()
{
    if (zustand().offen.isEmpty())
        return QStringLiteral("0");
    QStringList klassen;
    QHash<QString, int> anzahl;
    for (RegistrierterPlayer *p : std::as_const(zustand().offen)) {
        QString name = QString::fromLatin1(p->metaObject()->className());
        // tolvek::Beispiel becomes Beispiel; a name without a colon stays whole, as lastIndexOf
        // gives -1 and the cut starts at 0.
        name = name.mid(name.lastIndexOf(QLatin1Char(':')) + 1);
        if (!anzahl.contains(name))
            klassen << name;
        ++anzahl[name];
    }
    QStringList teile;
    // klassen keeps the order of first appearance, which the hash does not. Two players of one
    // class and one of another read like 3(Filmx2, Livex1).
    for (const QString &k : std::as_const(klassen))
        teile << QStringLiteral("%1x%2").arg(k).arg(anzahl.value(k));
    return QStringLiteral("%1(%2)").arg(zustand().offen.size()).arg(teile.join(QStringLiteral(", ")));
}

} // namespace tolvek
