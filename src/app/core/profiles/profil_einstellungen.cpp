#include "core/profiles/profil_einstellungen.h"

#include "core/diagnostics/crash_log.h"
#include "core/profiles/profile_data.h"
#include "core/profiles/profile_files.h"
#include "core/profiles/profile_manager.h"
#include "core/sync/sync_service.h"
#include "core/utils/async_mutex.h"
#include "core/utils/change_stamp.h"
#include "core/utils/clock.h"
#include "core/utils/json_values.h"

#include <nlohmann/json.hpp>

namespace tolvek {

namespace {

using Json = nlohmann::ordered_json;

ProfileFiles dateien()
{
    return ProfileFiles(ProfileManager::instance().supportDir());
}

// The decoded object of a profile's data file; an empty object when it is missing, unreadable or not an object.
QCoro::Task<Json> dateiLesen(QString id)
{
    const SafeRead read = co_await dateien().readData(id);
    if (!read.content)
        co_return Json::object();
    Json root = Json::parse(read.content->toStdString(), nullptr, false);
    co_return root.is_object() ? root : Json::object();
}

// The stamps of a data file: the "settingsAt" entries with an integer value.
Json stempelVon(const Json &daten)
{
    Json stamps = Json::object();
    const auto it = daten.find("settingsAt");
    if (it != daten.end() && it->is_object())
        for (const auto &[key, value] : it->items())
            if (const std::optional<qint64> stamp = jsonInteger(value))
                stamps[key] = *stamp;
    return stamps;
}

Json ligenJson(const SportLigen &ligen)
{
    Json o = Json::object();
    for (const auto &[land, liste] : ligen)
        o[land.toStdString()] = jsonTextList(liste);
    return o;
}

} // namespace

struct ProfilEinstellungen::Datei
{
    /// The decoded data file; empty for a copy of the active profile until its first save into the file.
    Json roh = Json::object();
    AsyncMutex sperre;
};

ProfilEinstellungen::ProfilEinstellungen() : m_datei(std::make_shared<Datei>()) {}
ProfilEinstellungen::ProfilEinstellungen(ProfilEinstellungen &&) noexcept = default;
ProfilEinstellungen &ProfilEinstellungen::operator=(ProfilEinstellungen &&) noexcept = default;
ProfilEinstellungen::~ProfilEinstellungen() = default;

QCoro::Task<ProfilEinstellungen> ProfilEinstellungen::laden(QString id)
{
    ProfilEinstellungen e;
    e.id = id;
    const ProfileManager &profile = ProfileManager::instance();
    e.aktiv = id == profile.activeId();
    if (e.aktiv) {
        e.sportSportarten = profile.sportSportarten();
        e.sportLigen = profile.sportLigen();
        e.sportVereine = profile.sportVereine();
        e.sportTickerTore = profile.sportTickerTore();
        e.sportTickerModus = profile.sportTickerModus();
        e.bereichsleiste = profile.bereichsleiste();
        co_return e;
    }
    Json roh = co_await dateiLesen(id);
    try {
        const ProfileData daten = ProfileData::lesen(roh);
        e.sportSportarten = daten.sportSportarten;
        e.sportLigen = daten.sportLigen;
        e.sportVereine = daten.sportVereine;
        e.sportTickerTore = daten.sportTickerTore;
        e.sportTickerModus = daten.sportTickerModus;
        e.bereichsleiste = daten.bereichsleiste;
        e.m_datei->roh = std::move(roh);
    } catch (const std::exception &error) {
        CrashLog::note(QStringLiteral("PROFIL Daten nicht gelesen: %1").arg(QString::fromUtf8(error.what())));
    }
    co_return e;
}

QCoro::Task<> ProfilEinstellungen::speichern()
{
    ProfileManager &profile = ProfileManager::instance();
    // Decided now, not by `aktiv`: the active profile may have changed since the copy was loaded.
    if (id == profile.activeId()) {
        QList<int> leiste = bereichsleiste;
        co_await profile.saveSportAuswahl(sportSportarten, sportLigen, sportVereine, sportTickerTore, sportTickerModus);
        co_await profile.saveBereichsleiste(std::move(leiste));
        co_return;
    }
    const qint64 now = profile.stempelUhr().nowMs();
    Aenderung aenderung = [now, sportarten = sportSportarten, ligen = sportLigen, vereine = sportVereine,
                           tore = sportTickerTore, modus = sportTickerModus,
                           leiste = bereichsleiste](Json &daten, Json &stamps) {
        daten["sportSportarten"] = jsonTextList(sportarten);
        daten["sportLigen"] = ligenJson(ligen);
        daten["sportVereine"] = jsonTextList(vereine);
        daten["sportTickerTore"] = tore;
        daten["sportTickerModus"] = modus ? Json(modus->toStdString()) : Json(nullptr);
        Json bereiche = Json::array();
        for (const int bereich : leiste)
            bereiche.push_back(bereich);
        daten["bereichsleiste"] = std::move(bereiche);
        QList<const char *> keys{"sportSportarten", "sportLigen", "sportVereine", "sportTickerTore", "bereichsleiste"};
        if (modus)
            keys.append("sportTickerModus");
        qint64 stamp = now;
        for (const char *key : keys)
            if (const auto before = stamps.find(key); before != stamps.end())
                stamp = changeStamp(stamp, {jsonTruncated(*before).value_or(0)});
        for (const char *key : keys)
            stamps[key] = stamp;
    };
    co_await dateiAendern(m_datei, id, std::move(aenderung));
}

QCoro::Task<> ProfilEinstellungen::ligenNachziehen(SportLigen ligen)
{
    sportLigen = ligen;
    ProfileManager &profile = ProfileManager::instance();
    if (id == profile.activeId()) {
        co_await profile.sportLigenNachziehen(std::move(ligen));
        co_return;
    }
    Aenderung aenderung = [ligen = std::move(ligen)](Json &daten, Json &stamps) {
        daten["sportLigen"] = ligenJson(ligen);
        // One more than before, not the time: a league move must not win over a choice made on another device.
        const auto vorher = stamps.find("sportLigen");
        stamps["sportLigen"] = (vorher == stamps.end() ? 0 : vorher->get<qint64>()) + 1;
    };
    co_await dateiAendern(m_datei, id, std::move(aenderung));
}

QCoro::Task<> ProfilEinstellungen::dateiAendern(std::shared_ptr<Datei> datei, QString id, Aenderung aenderung)
{
    const AsyncMutex::Guard guard = co_await datei->sperre.lock();
    // Read again: while the copy was edited the file may have been written by the profile store (the profile was
    // active meanwhile) or by the sync, and those keys must survive.
    datei->roh = co_await dateiLesen(id);
    Json stamps = stempelVon(datei->roh);
    Json neu = datei->roh;
    aenderung(neu, stamps);
    neu["settingsAt"] = std::move(stamps);
    QString text;
    try {
        text = QString::fromStdString(neu.dump());
    } catch (const std::exception &error) {
        CrashLog::note(QStringLiteral("PROFIL Daten nicht geschrieben: %1").arg(QString::fromUtf8(error.what())));
        co_return;
    }
    datei->roh = std::move(neu);
    if (co_await dateien().writeData(id, std::move(text)))
        SyncService::instance().scheduleUpload();
}

} // namespace tolvek
