#pragma once

#include "core/models/live_channel.h"
#include "core/sport/kalender_ereignis.h"
#include "core/sport/live_stand.h"
#include "core/utils/clock.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace tolvek {

class EpgRepository;
class SportKalender;

/// One channel that shows a match.
struct SenderTreffer
{
    LiveChannel sender;
};

/// One match as the sport guide shows it.
struct SportPartie
{
    Sportart sportart = Sportart::fussball;
    QString titel;
    std::optional<QString> heim;
    std::optional<QString> gast;
    QDateTime start;
    QDateTime ende;
    QString liga;
    QString land;
    int stufe = 9;
    /// A favourite club of the active profile plays.
    bool vereinsflag = false;
    /// The channels that show the match, in the order found.
    QList<SenderTreffer> treffer;
    std::optional<LiveStand> stand;
    bool ganztags = false;
    /// The DAZN programme lists this match.
    bool dazn = false;

    /// Under way: from its start (inclusive) to its end (exclusive).
    bool laeuft(const Clock &clock = Clock::system()) const { return laeuftUm(clock.now()); }
    bool laeuftUm(const QDateTime &now) const { return start <= now && now < ende; }
};

/// A programme entry reduced to what matching reads.
struct EpgEintragLite
{
    QString titel;
    QDateTime start;
    QDateTime ende;
    /// Empty when the guide has none.
    QString beschreibung;
};

/// What a channel's programme shows around an event, strongest first.
enum class SenderBeleg { partie, wettbewerb, sportart, anderes, frei };

/// Turns the match calendar of one sport into the sport guide's list: the coming matches that pass the active
/// profile's league choice, each with the provider's channels whose programme shows it. Stateless.
class SportPartien
{
public:
    SportPartien() = delete;

    using Abbrechen = std::function<bool()>;
    using Fortschritt = std::function<void(int geprueft, int zuPruefen)>;

    /// Where a load reads from; every service left null is the process's own. (No member initialisers: `{}`
    /// already nulls them, and with them the type could not be a default argument inside its class.)
    struct Quellen
    {
        SportKalender *kalender;
        EpgRepository *epg;
        const Clock *clock;
    };

    /// The matches of the next eight days, ordered for display. `abbrechen` is asked before each batch of guide
    /// requests and stops further fetching; `fortschritt` hears (checked, to check) after each batch. Never fails.
    static QCoro::Task<QList<SportPartie>> laden(Sportart sport, QList<LiveChannel> channels, Abbrechen abbrechen,
                                                 Fortschritt fortschritt, Quellen quellen = {});

    /// The channels whose name fits one of the hints, ordered by hint, then by channel; each once.
    static QList<LiveChannel> kandidaten(const QStringList &hints, const QList<LiveChannel> &channels);
    /// What one channel's programme (or the DAZN programme) shows around the event.
    static SenderBeleg belegFuer(const KalenderEreignis &event, const QList<EpgEintragLite> &entries);
    /// The first channel of every quality group, in order.
    static QList<LiveChannel> jeSender(const QList<LiveChannel> &channels);
    /// The event ends after `now` and starts within eight days of it.
    static bool imFenster(const KalenderEreignis &event, const QDateTime &now);
    /// How many of `events` lie in the eight-day window at the clock's time.
    static int anzahlImFenster(const QList<KalenderEreignis> &events, const Clock &clock = Clock::system());
    /// The matches with the first fitting live score of `scores`; an empty score list leaves them as they are.
    static QList<SportPartie> mitStaenden(const QList<SportPartie> &matches, const QList<LiveStand> &scores,
                                          const Clock &clock = Clock::system());
};

} // namespace tolvek
