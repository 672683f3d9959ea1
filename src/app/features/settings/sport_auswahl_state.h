#pragma once

#include "core/sport/kalender_ereignis.h"
#include "core/sport/sport_filter.h"
#include "core/sport/sport_ligen.h"
#include "core/sport/sport_ticker.h"
#include "core/sport/sportart.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace tolvek {

class L;
class ProfilEinstellungen;
class SportKalender;

/// What the sport selection works with; null: the program's own.
struct SportAuswahlDienste
{
    SportKalender *kalender = nullptr;
};

/// The sport choice of one profile while its selection screen is open: its own copies of the sports, countries
/// and leagues, clubs, goals switch and ticker mode, the catalogue they are offered from and what is marked. Every
/// change of the choice is written back to the `ProfilEinstellungen` and saved at once, without waiting; the saves
/// take effect in the order they were started, and each save of the active profile restarts the ticker.
class SportAuswahlState : public QObject
{
    Q_OBJECT
public:
    /// Something of the choice that the catalogue no longer lists: a country chosen whole (no league) or one
    /// league of a country.
    struct OhneKatalog
    {
        QString land;
        std::optional<QString> liga;
        bool operator==(const OhneKatalog &) const = default;
    };

    /// A country of the marked sport that passes the country search; `ligaTreffer` when only one of its
    /// leagues matched.
    struct LandTreffer
    {
        QString land;
        bool ligaTreffer = false;
    };

    SportAuswahlState(std::shared_ptr<ProfilEinstellungen> einstellungen, SportAuswahlDienste dienste = {},
                      QObject *parent = nullptr);
    ~SportAuswahlState() override;

    /// Loads the catalogue; once, after the caller listens to the signals.
    void beginnen();

    const std::shared_ptr<ProfilEinstellungen> &einstellungen() const { return m_einst; }
    const QStringList &sportarten() const { return m_sportarten; }
    const SportLigen &ligen() const { return m_ligen; }
    const QStringList &vereine() const { return m_vereine; }
    bool tore() const { return m_tore; }
    const std::optional<QString> &modus() const { return m_modus; }
    /// None until loaded.
    const std::optional<SportFilterKatalog> &katalog() const { return m_katalog; }
    Sportart markierteSportart() const { return m_markierteSportart; }
    const std::optional<QString> &markiertesLand() const { return m_markiertesLand; }
    const QString &landSuche() const { return m_landSuche; }
    int letzteSpalte() const { return m_letzteSpalte; }
    void setLetzteSpalte(int spalte) { m_letzteSpalte = spalte; }

    /// The sports offered: those of the catalogue in index order, all six when it holds none.
    QList<Sportart> angebot() const;
    /// The marked sport's part of the catalogue; null when it lists none.
    const SportFilterListe *markierteListe() const;
    /// The marked country in the marked sport's catalogue; null when it is not there.
    const SportLand *markiertesLandImKatalog() const;
    /// What the choice holds that no sport of the catalogue lists, in the order of the choice; empty until loaded.
    QList<OhneKatalog> ohneKatalog() const;
    /// The countries of the marked sport that pass the country search, in catalogue order.
    QList<LandTreffer> gesuchteLaender() const;
    /// The country is chosen (whole or for some leagues).
    bool landGewaehlt(const QString &land) const { return m_ligen.contains(land); }
    /// The country's league list holds `liga`.
    bool ligaGewaehlt(const QString &land, const QString &liga) const;
    /// No league of the country is chosen: it is chosen whole or not at all.
    bool alleLigenAn(const QString &land) const;

    /// The mode the ticker follows: the stored one, else derived from sports and clubs.
    SportMeldung meldung() const;
    static QString meldungText(const L &t, SportMeldung meldung);
    /// The subtitle of a country row.
    QString landText(const L &t, const QString &land) const;
    static QString ligaText(const L &t, int anzahl);
    QString vereineText(const L &t) const;

    /// The sides of `ereignisse` in countries and leagues that `ligen` lets through, each exact text once, sorted by
    /// code units.
    static QStringList vereineAus(const QList<KalenderEreignis> &ereignisse, const SportLigen &ligen);

    void sportMarkieren(Sportart sport);
    void landMarkieren(const QString &land);
    void sportUmschalten(Sportart sport, bool an);
    void landUmschalten(const QString &land, bool an);
    void alleLigen(const QString &land);
    void ligaUmschalten(const QString &land, const QString &liga, bool an);
    void ohneKatalogAb(const QString &land, const std::optional<QString> &liga);
    void vereinUmschalten(const QString &verein, bool an);
    void vereineLeeren();
    void toreSetzen(bool an);
    void setLandSuche(const QString &text);
    /// Stores a mode chosen in the dialog, unless it is the one shown; returns when it is saved.
    QCoro::Task<> meldungWaehlen(SportMeldung meldung);

    /// The clubs of the marked sport's calendar that the choice lets through; none when the state went away
    /// meanwhile.
    QCoro::Task<std::optional<QStringList>> vereineHolen();

    /// Hands the choice to the profile's settings and saves them; the ticker restarts when the profile is the
    /// active one once the save is done.
    QCoro::Task<> speichern();

signals:
    /// Anything shown changed.
    void geaendert();
    /// The catalogue has arrived and is shown.
    void geladen();

private:
    QCoro::Task<> holen();
    void markiere(Sportart sport);
    /// Shows the change and saves it without waiting.
    void geaendertUndSpeichern();

    std::shared_ptr<ProfilEinstellungen> m_einst;
    SportKalender *m_kalender;
    QStringList m_sportarten;
    SportLigen m_ligen;
    QStringList m_vereine;
    bool m_tore = true;
    std::optional<QString> m_modus;
    std::optional<SportFilterKatalog> m_katalog;
    Sportart m_markierteSportart = Sportart::fussball;
    std::optional<QString> m_markiertesLand;
    int m_letzteSpalte = 0;
    QString m_landSuche;
    bool m_begonnen = false;
};

} // namespace tolvek
