#pragma once

#include "core/net/http_client.h"
#include "core/sport/dazn_sendung.h"
#include "core/sport/kalender_ereignis.h"
#include "core/sport/live_stand.h"
#include "core/sport/sport_filter.h"
#include "core/sport/sport_umzug.h"
#include "core/utils/pending_results.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <chrono>
#include <optional>

namespace tolvek {

class Clock;

/// The sport data of the maker's server (static files under "/sport/"): a match calendar per sport, the DAZN
/// programme, the live scores and the filter catalogue. Every file is kept in memory with its fetch time and
/// entity tag, answered from memory while fresh and revalidated with "If-None-Match" when stale. After a failed
/// connection the server is left alone for 60 seconds. No operation fails towards its caller: the worst answer is
/// the last good copy, or an empty result. Event loop only; the files are parsed in a worker thread.
class SportKalender
{
public:
    static constexpr std::chrono::seconds kVerbindungsTimeout{8};
    static constexpr std::chrono::seconds kEmpfangsTimeout{20};

    /// The maker's-server client with the time-outs of the sport data, based at `server`.
    static HttpClient neuerClient(const QString &server);

    /// `umzugLeser` reads the league-key migration rules of every accepted filter file; without one no rules are
    /// read.
    SportKalender(HttpClient client, Clock &clock, SportUmzugLeser umzugLeser = {});

    static SportKalender &instance();

    /// The host of the server the files come from.
    QString server() const;

    /// The events of `sport`, in file order (fresh for an hour).
    QCoro::Task<QList<KalenderEreignis>> holen(Sportart sport);
    /// The events of `sport` that the last fetch left in memory, without a request; empty when there are none.
    QList<KalenderEreignis> geladen(Sportart sport) const;
    /// Why the calendar of `sport` could not be had: the last failure while no copy is held; none once a copy is
    /// held (an empty calendar is an answer, not a failure).
    std::optional<QString> kalenderFehler(Sportart sport) const;
    /// The DAZN programme, in file order (fresh for 30 minutes). Its failures neither start nor end the pause.
    QCoro::Task<QList<DaznSendung>> dazn();
    /// The live scores, in file order (fresh for 2 minutes).
    QCoro::Task<QList<LiveStand>> live();
    /// The filter catalogue, possibly empty (fresh for an hour). Overlapping callers share one request.
    QCoro::Task<SportFilterKatalog> filter();

    /// The sports of the sport bar: those of `basis` (all six, in index order, when none) whose value name is
    /// among `gewaehlt`, in the order of `basis`; the whole base list when that leaves none.
    static QList<Sportart> fuerLeiste(const QStringList &gewaehlt, const std::optional<QList<Sportart>> &basis);
    /// The sports of the catalogue, in index order; none when it holds none.
    static std::optional<QList<Sportart>> imKatalog(const SportFilterKatalog &katalog);

    /// The migration rules of the last filter file that held valid ones.
    const std::optional<SportUmzug> &umzug() const { return m_umzug; }
    /// Moves the active profile's league choice to the keys of the current filter file, so that renamed, merged or
    /// moved leagues stay chosen. Does nothing without rules.
    QCoro::Task<> umziehen();

    /// Reads a decoded filter file: none when it has no "sportarten" object; sports, countries and leagues that
    /// are no objects are skipped. Throws `SportTypFehler` for a count or tier of the wrong type.
    static std::optional<SportFilterKatalog> filterAus(const nlohmann::ordered_json &body);

    struct FilterGelesen;

private:
    /// A file's last accepted content, when it was fetched or confirmed, and the tag the server gave it.
    template <typename W> struct Kopie
    {
        std::optional<W> wert;
        qint64 zeitMs = 0;
        QByteArray etag;
        /// The last failure to fetch or read the file; empty after a success.
        QString fehler;
    };
    struct Datei;
    struct Abgeholt;

    QCoro::Task<Abgeholt> holeJson(QString datei, QByteArray etag);
    template <typename T> QCoro::Task<QList<T>> lesen(Datei datei, Kopie<QList<T>> *kopie);
    template <typename T, typename Gelesen>
    QList<T> aufnehmen(const Datei &datei, Kopie<QList<T>> &kopie, const Abgeholt &antwort, const Gelesen &gelesen);
    QCoro::Task<SportFilterKatalog> filterHolen();
    SportFilterKatalog filterAufnehmen(const Abgeholt &antwort, const FilterGelesen &gelesen);
    bool frisch(bool vorhanden, qint64 zeitMs, qint64 frischMs) const;
    bool inPause() const;
    void merke(const HttpFehler &fehler);

    HttpClient m_client;
    Clock &m_clock;
    SportUmzugLeser m_umzugLeser;
    std::array<Kopie<QList<KalenderEreignis>>, kAlleSportarten.size()> m_ereignisse;
    Kopie<QList<DaznSendung>> m_dazn;
    Kopie<QList<LiveStand>> m_live;
    Kopie<SportFilterKatalog> m_filter;
    std::optional<SportUmzug> m_umzug;
    std::optional<qint64> m_pauseSeitMs;
    /// The failure that started the pause: what a file asked for during the pause failed of.
    QString m_pauseGrund;
    PendingResults<QString, SportFilterKatalog> m_filterLauf;
};

} // namespace tolvek
