#pragma once

#include <QHashFunctions>
#include <QString>
#include <QStringList>

namespace tolvek {

enum class AnzeigeArt { adresse, name, aus };

/// How one server address is shown to the user: as itself, under a custom name, or not at all.
class AdressAnzeige
{
public:
    static constexpr int kMaxNameLaenge = 40;

    AdressAnzeige() = default;

    AnzeigeArt art() const { return m_art; }
    const QString &name() const { return m_name; }

    static AdressAnzeige klar() { return {}; }
    static AdressAnzeige verborgen() { return AdressAnzeige(AnzeigeArt::aus, {}); }
    /// Reads a stored form ("adresse", "name:<text>", "aus"); a null text reads as empty.
    static AdressAnzeige von(const QString &stored);
    /// A custom name, cleaned; hidden when nothing is left of it.
    static AdressAnzeige benannt(const QString &name);
    /// The stored form of this display.
    QString roh() const;

    friend bool operator==(const AdressAnzeige &a, const AdressAnzeige &b)
    {
        return a.m_art == b.m_art && a.m_name == b.m_name;
    }
    friend size_t qHash(const AdressAnzeige &a, size_t seed = 0) { return qHashMulti(seed, int(a.m_art), a.m_name); }

private:
    AdressAnzeige(AnzeigeArt art, QString name) : m_art(art), m_name(std::move(name)) {}

    AnzeigeArt m_art = AnzeigeArt::adresse;
    QString m_name;
};

/// The stored displays in canonical form.
QStringList anzeigenRoh(const QStringList &stored);

} // namespace tolvek
