#pragma once

#include "core/models/series_item.h"
#include "core/models/vod_item.h"
#include "core/profiles/profile.h"
#include "features/start/start_katalog.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QSizeF>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <variant>

namespace tolvek {

class AppSettings;
class Clock;

/// One board of the showcase start page: a film or a series that is new on the provider.
class Tafel
{
public:
    explicit Tafel(VodItem film) : m_inhalt(std::move(film)) {}
    explicit Tafel(SeriesItem serie) : m_inhalt(std::move(serie)) {}

    const VodItem *film() const { return std::get_if<VodItem>(&m_inhalt); }
    const SeriesItem *serie() const { return std::get_if<SeriesItem>(&m_inhalt); }

    /// "s<series id>" for a series, else "v<stream id>".
    QString schluessel() const;
    /// The age rating the rating cache knows; none when unknown.
    std::optional<int> fsk() const;
    /// The same board holding the film with its details.
    Tafel mitDetails(VodItem film) const { return Tafel(std::move(film)); }

    QString titel() const;
    /// The film's icon or the series' cover; empty when it has none.
    QString bild() const;
    /// The film's synopsis, else the series' plot, trimmed.
    QString beschreibung() const;
    std::optional<int> jahr() const;
    std::optional<double> bewertung() const;

private:
    std::variant<VodItem, SeriesItem> m_inhalt;
};

/// The most boards the page shows.
inline constexpr int kHoechstensTafeln = 8;

/// The list the start page is waiting for.
enum class StartSchritt { filme, serien };

/// Gathers the boards of `profil`: its new films and series that pass its filters, newest first, at most
/// `kHoechstensTafeln`. A failure ends the gathering and keeps what was gathered. Nothing when `seite` is gone after
/// one of the waits. `schritt` hears which list is asked for next.
QCoro::Task<std::optional<QList<Tafel>>> tafelnSammeln(StartQuelle quelle, Profile profil, QString konto,
                                                       const Clock *clock, QPointer<QObject> seite,
                                                       std::function<void(StartSchritt)> schritt = {});

/// What the headline names: the active saved playlist's name, else the customer's main address without its scheme
/// and port when it is the stored address, else that address, else the stored user name.
QString linienName(const AppSettings &settings);

/// A running time in seconds as "<m> min", "<h> h" or "<h> h <m> min"; none for a missing or non-positive one.
std::optional<QString> laufzeitText(std::optional<int> sekunden);

/// How a board's card is laid out in the space it has.
struct KartenMass
{
    /// The poster stands above the information panel.
    bool schmal = false;
    /// The information panel leaves out the synopsis.
    bool kompakt = false;
    QSizeF plakat;
};
KartenMass kartenMass(qreal hoehe, qreal breite);

} // namespace tolvek
