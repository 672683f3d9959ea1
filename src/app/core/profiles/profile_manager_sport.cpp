/*
 * Reads and replaces the sport selection and the rail order in the active profile's data. Both
 * savers take the same path: they put the values in place, mark their names with the current time,
 * call `persistData` and raise a revision counter last, so whoever reacts to the counter already
 * reads the new values.
 */
#include "core/profiles/profile_data.h"
#include "core/profiles/profile_manager.h"
#include "core/utils/clock.h"

// The active profile's sport picks and rail order beyond the league filter.

namespace tolvek {

QStringList ProfileManager::sportSportarten() const
{
    return m_daten->sportSportarten;
}

bool ProfileManager::sportTickerTore() const
{
    return m_daten->sportTickerTore;
}

std::optional<QString> ProfileManager::sportTickerModus() const
{
    return m_daten->sportTickerModus;
}

QList<int> ProfileManager::bereichsleiste() const
{
    return m_daten->bereichsleiste;
}

QCoro::Task<> ProfileManager::saveSportAuswahl(QStringList sportarten, SportLigen ligen, QStringList vereine, bool tore,
                                               std::optional<QString> modus)
{
    m_daten->sportSportarten = std::move(sportarten);
    m_daten->sportLigen = std::move(ligen);
    m_daten->sportVereine = std::move(vereine);
    m_daten->sportTickerTore = tore;
    QStringList keys{QStringLiteral("sportSportarten"), QStringLiteral("sportLigen"), QStringLiteral("sportVereine"),
                     QStringLiteral("sportTickerTore")};
    // Without a mode the stored one stays and its name is not marked, so its change time does not
    // move either. The other four values are replaced and marked on each call.
    if (modus) {
        m_daten->sportTickerModus = std::move(modus);
        keys.append(QStringLiteral("sportTickerModus"));
    }
    m_daten->markiere(keys, m_clock.nowMs());
    persistData();
    sportRevision.set(sportRevision.value() + 1);
    co_return;
}

QCoro::Task<> ProfileManager::saveBereichsleiste(QList<int> leiste)
{
    // The whole order is replaced, not merged with the old one.
    m_daten->bereichsleiste = std::move(leiste);
    m_daten->markiere({QStringLiteral("bereichsleiste")}, m_clock.nowMs());
    persistData();
    leisteRevision.set(leisteRevision.value() + 1);
    co_return;
}

} // namespace tolvek
