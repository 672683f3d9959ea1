#pragma once

#include "core/models/live_channel.h"
#include "core/sport/sport_partien.h"
#include "core/sport/sportart.h"
#include "core/xtream/xtream_config.h"
#include "features/live/live_player_screen_state.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

namespace tolvek {

class Clock;
class EpgRepository;
class L;
class Scheduler;
class SportKalender;

/// What the sport guide works with; empty fields take the program's own.
struct SportGuideDienste
{
    SportKalender *kalender = nullptr;
    EpgRepository *epg = nullptr;
    const Clock *clock = nullptr;
    Scheduler *scheduler = nullptr;
    /// The access the loader reads the channels of; none: the current one of the settings.
    std::optional<XtreamConfig> zugang;
    /// What the live player that plays a match works with.
    LivePlayerUmgebung player;
};

/// The sport guide without its window: the sport shown, its matches (none while a load runs) with the load's
/// progress, the counts per sport of the catalogue, the country and league filter and the live scores, which
/// it refreshes every 120 seconds while it lives. Only the newest load counts: progress, matches and scores of
/// an overtaken one are dropped. Deleting it stops a running match search before its next batch.
class SportGuideState : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 kStandTaktMs = 120'000;

    SportGuideState(QList<LiveChannel> channels, SportGuideDienste dienste = {}, QObject *parent = nullptr);
    ~SportGuideState() override;

    /// The first counting and load, and the score refresh; once, after the caller listens to the signals.
    void beginnen();

    const QList<LiveChannel> &channels() const { return m_channels; }
    Sportart sportart() const { return m_sportart; }
    /// None while a load runs.
    const std::optional<QList<SportPartie>> &partien() const { return m_partien; }
    /// Why the last load found no calendar of the sport to match (the server unreachable, an unreadable answer);
    /// none when it had one, even an empty one.
    const std::optional<QString> &fehler() const { return m_fehler; }
    /// The server the calendar comes from, as a failure names it: the maker's, not the provider's.
    QString kalenderServer() const;
    int geprueft() const { return m_geprueft; }
    int zuPruefen() const { return m_zuPruefen; }
    const std::optional<QString> &filterLand() const { return m_filterLand; }
    const std::optional<QString> &filterLiga() const { return m_filterLiga; }
    /// Matches per sport of the catalogue that the profile's league choice lets through.
    const QMap<Sportart, int> &anzahlen() const { return m_anzahlen; }
    bool bereit() const { return m_bereit; }
    /// No load, counting or score refresh is under way.
    bool ruht() const { return m_laeufe == 0; }
    const Clock &clock() const { return *m_clock; }

    /// The sports of the bar: none until the first counting ended.
    QList<Sportart> sportarten() const;
    /// The matches that pass the filters, in load order.
    QList<SportPartie> sichtbar() const;
    bool laeuft(const SportPartie &partie) const;

    /// The filter line below the title: the filters, country first, and the number of visible matches; empty
    /// without a filter.
    QString filterText() const;
    /// The text of an empty list.
    QString leerText(const L &t) const;
    /// The display name of a sport.
    static QString name(const L &t, Sportart sport);
    /// When a match starts, seen at `now`: "Today 20:45", "Tomorrow", "Mo 3.11. 20:45"; no time all day.
    static QString wann(const L &t, const QDateTime &start, bool ganztags, const QDateTime &now);
    /// "20:45–22:45"; empty all day.
    static QString vonBis(const SportPartie &partie);

    /// The key of a match among the remembered event channels: "<title>|<start ms>".
    static QString wahlSchluessel(const SportPartie &partie);
    /// The event channel the user named for a match, by match key; shared by every guide until the program ends.
    static QHash<QString, qint64> &eventWahl();
    /// Remembers the event channel named for `partie`; the match then shows it first.
    void eventMerken(const SportPartie &partie, qint64 streamId);

    /// Channel names of the DAZN service as providers carry them, tested in lower case: an event channel names
    /// "dazn" and "event"; the information channel among them also "info", the others are numbered.
    static bool istDaznEvent(const QString &name);
    static bool istInfoKanal(const QString &name);
    /// The last run of digits of a numbered event channel's name; one without digits sorts after the others.
    static qint64 kanalNummer(const QString &name);
    static constexpr qint64 kOhneNummer = 1'048'576;
    /// From this long before the start until the end the information channel is offered for a match.
    static constexpr qint64 kInfoVorlaufS = 30 * 60;

    /// The channels of a match as shown and offered: its hits, the event channel named for it in front.
    QList<LiveChannel> senderVon(const SportPartie &partie) const;
    /// Whether the information channel is offered for the match now.
    bool infoZeit(const SportPartie &partie) const;
    /// The provider's first information channel, within the match's information time.
    std::optional<LiveChannel> infoKanal(const SportPartie &partie) const;
    /// The numbered event channels, one per base name, by number.
    QList<LiveChannel> eventKanaele() const;

    /// The countries of the loaded matches with their counts, most first, equal counts in order of appearance.
    QList<std::pair<QString, int>> laenderZaehlung() const;
    /// The same for the leagues of the chosen country (of every country without one).
    QList<std::pair<QString, int>> ligenZaehlung() const;
    /// A country (none: every country) clears the league.
    void landWaehlen(std::optional<QString> land);
    void ligaWaehlen(std::optional<QString> liga);

    /// Another sport: clears the filters and loads it; the shown sport again does nothing.
    void sportWechsel(Sportart sport);
    /// The profile's sport picks changed.
    void auswahlNeu();

    QCoro::Task<> laden();
    QCoro::Task<> staende();
    QCoro::Task<> zahlen();

signals:
    /// Anything shown changed.
    void geaendert();
    /// A load ended and its matches are shown.
    void geladen();

private:
    struct Lauf;

    QCoro::Task<> start();
    void standTakt();

    QList<LiveChannel> m_channels;
    SportKalender *m_kalender;
    EpgRepository *m_epg;
    const Clock *m_clock;
    Scheduler *m_scheduler;
    Sportart m_sportart = Sportart::fussball;
    std::optional<QList<SportPartie>> m_partien;
    std::optional<QString> m_fehler;
    int m_geprueft = 0;
    int m_zuPruefen = 0;
    std::optional<QString> m_filterLand;
    std::optional<QString> m_filterLiga;
    QMap<Sportart, int> m_anzahlen;
    std::optional<QList<Sportart>> m_katalog;
    bool m_bereit = false;
    /// Raised by every load; what an older load brings is dropped.
    int m_generation = 0;
    int m_laeufe = 0;
    /// Shared with the running searches, which outlive the state.
    std::shared_ptr<bool> m_abgebrochen = std::make_shared<bool>(false);
};

} // namespace tolvek
