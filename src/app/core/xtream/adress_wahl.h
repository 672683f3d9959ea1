#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace tolvek {

class Clock;

/// How one configured server address takes part: off, in the failover, or forced.
enum class AdressModus { aus, automatisch, an };

/// Reads a stored mode: "aus" and "an" give those, anything else takes part in the failover.
AdressModus adressModusVon(const QString &stored);
QString adressModusName(AdressModus modus);

/// The one holder of the provider's server addresses: which one is current, rewriting addresses onto it,
/// and moving to the next usable one once the current one has been failing for 20 seconds.
class AdressWahl
{
public:
    /// How long the current address must have been failing before the selection moves.
    static constexpr qint64 kWechselNachMs = 20'000;

    static AdressWahl &instance();

    /// The current address; empty when none is configured.
    QString aktuell() const;
    /// Whether a failover is possible at all.
    bool hatErsatz() const;
    const QStringList &adressen() const { return m_adressen; }

    /// Takes a new configuration; keeps the current address when it is still usable.
    void uebernehmen(const QStringList &adressen, const QList<AdressModus> &modi);
    /// Reports a failure of `adresse`; gives the new current address when this report changed it.
    std::optional<QString> gescheitertMit(const QString &adresse);
    /// Ends a failure run when `adresse` is the current one.
    void hatGeantwortet(const QString &adresse);
    /// The text moved onto the current address, or unchanged when it is on no configured address.
    QString aufAktuell(const QString &text) const;
    /// The failed stream's address on another server, or nothing.
    std::optional<QString> ersatzFuerStrom(const QString &stromAdresse);
    /// A stream plays: ends a pending failure run of its server.
    void stromLaeuft(const QString &stromAdresse);

    /// The mode list after the user chose `modus` for position `position`.
    static QList<AdressModus> modiNachWahl(QList<AdressModus> modi, int position, AdressModus modus);

    void setClock(Clock *clock) { m_clock = clock; }

private:
    AdressModus modusAn(qsizetype i) const;
    QString serverIn(const QString &text) const;
    bool laufOffen() const { return m_ersterFehlerUs.has_value() || m_fehlerzahl != 0; }
    void laufBeenden();
    Clock &clock() const;

    QStringList m_adressen;
    QList<AdressModus> m_modi;
    qsizetype m_index = 0;
    std::optional<qint64> m_ersterFehlerUs;
    int m_fehlerzahl = 0;
    Clock *m_clock = nullptr;
};

} // namespace tolvek
