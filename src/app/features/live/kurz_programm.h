#pragma once

#include "core/models/epg_entry.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QStringList>
#include <functional>
#include <optional>

namespace tolvek {

class Clock;
class L;

/// The short programme guide of the channel a player plays: its entries once they arrived, and the now and next lines
/// made from them.
class KurzProgramm : public QObject
{
    Q_OBJECT
public:
    static constexpr int kAnzahl = 3;
    /// The guide of a channel, at most `limit` entries; empty on any failure.
    using Holen = std::function<QCoro::Task<QList<EpgEntry>>(qint64 streamId, int limit)>;

    KurzProgramm(Holen holen, const Clock &clock, QObject *parent = nullptr);

    const QList<EpgEntry> &eintraege() const { return m_eintraege; }
    /// Forgets the entries of the channel before; a fetch still running for it is not shown.
    void leeren();
    /// Fetches the guide of `streamId`; only the newest fetch is shown.
    QCoro::Task<> laden(qint64 streamId);
    /// The now line and, when one follows, the next line; `liveNoEpg` alone without entries.
    QStringList zeilen(const L &texte) const;
    /// The first entry that runs now.
    std::optional<EpgEntry> laufend() const;

signals:
    void geaendert();

private:
    Holen m_holen;
    const Clock &m_clock;
    QList<EpgEntry> m_eintraege;
    int m_generation = 0;
};

} // namespace tolvek
