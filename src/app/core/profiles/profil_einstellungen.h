#pragma once

#include "core/sport/sport_ligen.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <optional>

namespace tolvek {

/// The editable copy of one profile's sport picks and rail order, for the screens that edit them for any profile.
/// The active profile is saved through `ProfileManager`; any other profile straight into its data file, keeping
/// every other key of it. Which of the two is decided at each save, so that a profile switch while editing never
/// writes one profile's picks into another.
class ProfilEinstellungen
{
public:
    ProfilEinstellungen();
    ProfilEinstellungen(ProfilEinstellungen &&) noexcept;
    ProfilEinstellungen &operator=(ProfilEinstellungen &&) noexcept;
    // Copies would share the queue of their writes.
    ProfilEinstellungen(const ProfilEinstellungen &) = delete;
    ProfilEinstellungen &operator=(const ProfilEinstellungen &) = delete;
    ~ProfilEinstellungen();

    /// The copy of the profile with this id: the active one from the profile store, any other from its data file,
    /// which gives the defaults when it is missing or damaged. Never fails.
    static QCoro::Task<ProfilEinstellungen> laden(QString id);

    /// Saves the copy, stamped as a user edit. The saves of one copy reach the file in call order, also when the
    /// copy is gone before they end; write failures are logged.
    QCoro::Task<> speichern();
    /// Applies a league move to the copy and stores it, stamped so that a choice made on another device still wins.
    QCoro::Task<> ligenNachziehen(SportLigen ligen);

    QString id;
    /// The profile was the active one when the copy was loaded.
    bool aktiv = false;
    QStringList sportSportarten;
    SportLigen sportLigen;
    QStringList sportVereine;
    bool sportTickerTore = true;
    std::optional<QString> sportTickerModus;
    QList<int> bereichsleiste;

private:
    struct Datei;
    using Aenderung = std::function<void(nlohmann::ordered_json &daten, nlohmann::ordered_json &stamps)>;

    /// Applies `aenderung` to the profile's data file as it is now and its stamps, and writes the result.
    static QCoro::Task<> dateiAendern(std::shared_ptr<Datei> datei, QString id, Aenderung aenderung);

    /// The data file as last read or written and the queue of its writes; shared with the saves under way.
    std::shared_ptr<Datei> m_datei;
};

} // namespace tolvek
