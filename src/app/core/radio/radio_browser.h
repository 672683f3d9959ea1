#pragma once

#include "core/models/radio_station.h"
#include "core/utils/seam.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace tolvek {

/// What a search of the station directory gave: the stations in the directory's order, or, when no mirror gave a
/// usable answer, the failure. An empty list without a failure means the directory has nothing there.
struct RadioSuchErgebnis
{
    QList<RadioStation> stations;
    /// The last mirror's failure; none when a mirror answered.
    std::optional<QString> fehler;
    /// The host of the mirror that failed last; empty when none did.
    QString fehlerHost;

    bool ok() const { return !fehler.has_value(); }
};

/// The client of the public radio-station directory: searches by name, tag and country, stations by their
/// directory id, and the click report of a played station. Each request goes to the mirrors in their order until one
/// gives stations; answers with stations are kept per request path for the process's lifetime (a bounded number of
/// paths). For the interface thread; answers are parsed on a worker.
class RadioBrowser : public Seam<RadioBrowser>
{
public:
    /// The directory's published HTTPS mirrors, the general address that any mirror serves last.
    static const QStringList kSpiegel;
    /// A directory answer holds at most 200 stations of a few hundred bytes each; a longer body is that mirror's
    /// failure.
    static constexpr qint64 kAntwortCap = 2ll * 1024 * 1024;
    /// The click report's answer is one small object and is not read.
    static constexpr qint64 kKlickAntwortCap = 64ll * 1024;
    /// Request paths whose stations are kept; past that, the ones kept longest go.
    static constexpr qsizetype kGemerktePfade = 128;
    static constexpr qsizetype kHoechstensIds = 60;

    /// `spiegel`: the base addresses tried in order (tests give loopback servers).
    explicit RadioBrowser(QStringList spiegel = kSpiegel);
    virtual ~RadioBrowser();

    QCoro::Task<RadioSuchErgebnis> suche(QString name);
    QCoro::Task<RadioSuchErgebnis> genre(QString tag);
    /// `countryCode`: two letters, upper case.
    QCoro::Task<RadioSuchErgebnis> land(QString countryCode);
    /// The stations of the first 60 ids, fetched one after another, in the order of the ids; an id that no mirror
    /// answers adds nothing.
    QCoro::Task<QList<RadioStation>> nachIds(QStringList ids);
    /// Tells the directory that a station was played: the mirrors in order until one answers. Nothing is reported
    /// back.
    QCoro::Task<> klickMelden(QString stationId);

    /// A value as the directory's query components carry it: UTF-8, everything but letters, digits and "-._~"
    /// percent-encoded, a blank as "+".
    static QString wertKodiert(const QString &value);

    /// What the mirrors and the kept answers share with the requests under way; opaque outside the client.
    struct State;

private:
    QCoro::Task<RadioSuchErgebnis> stationsSuche(QString key, QString value, int limit);

    std::shared_ptr<State> m_state;
};

} // namespace tolvek
