#include "core/sport/sport_filter.h"

#include "core/sport/sport_json.h"
#include "core/sport/sport_kalender.h"

#include <algorithm>
#include <vector>

namespace tolvek {

using namespace sportjson;

namespace {

// Leagues by tier; std::stable_sort keeps the file order within a tier.
OrderedMap<QString, SportLiga> ligenAus(const Json &land)
{
    const Json *ligen = wert(land, "ligen");
    if (!ligen || !ligen->is_object())
        return {};
    std::vector<std::pair<QString, SportLiga>> gelesen;
    for (const auto &[schluessel, liga] : ligen->items())
        if (liga.is_object())
            gelesen.emplace_back(QString::fromStdString(schluessel),
                                 SportLiga{ganzzahl(liga, "anzahl").value_or(0), ganzzahl(liga, "stufe").value_or(9)});
    std::stable_sort(gelesen.begin(), gelesen.end(),
                     [](const auto &a, const auto &b) { return a.second.stufe < b.second.stufe; });
    OrderedMap<QString, SportLiga> sortiert;
    for (auto &[schluessel, liga] : gelesen)
        sortiert.insert(std::move(schluessel), liga);
    return sortiert;
}

SportFilterListe listeAus(const Json &sport)
{
    SportFilterListe liste;
    if (const Json *laender = wert(sport, "laender"); laender && laender->is_object()) {
        for (const auto &[schluessel, land] : laender->items())
            if (land.is_object())
                liste.laender.insert(QString::fromStdString(schluessel),
                                     SportLand{ganzzahl(land, "anzahl").value_or(0), ligenAus(land)});
    }
    if (const Json *austragung = wert(sport, "austragung"); austragung && austragung->is_object()) {
        for (const auto &[schluessel, ligen] : austragung->items()) {
            if (!ligen.is_object())
                continue;
            OrderedMap<QString, int> zahlen;
            for (const auto &[liga, anzahl] : ligen.items())
                if (anzahl.is_number())
                    zahlen.insert(QString::fromStdString(liga), alsGanzzahl(anzahl, "austragung"));
            liste.austragung.insert(QString::fromStdString(schluessel), std::move(zahlen));
        }
    }
    return liste;
}

} // namespace

std::optional<SportFilterKatalog> SportKalender::filterAus(const Json &body)
{
    const Json *sportarten = body.is_object() ? wert(body, "sportarten") : nullptr;
    if (!sportarten || !sportarten->is_object())
        return std::nullopt;
    SportFilterKatalog katalog;
    for (const auto &[schluessel, sport] : sportarten->items()) {
        const std::optional<Sportart> sportart = sportartAusName(QString::fromStdString(schluessel));
        if (!sportart || !sport.is_object())
            continue;
        // The sport's own total is not kept, but a wrong one still marks the file as broken.
        ganzzahl(sport, "anzahl");
        katalog.insert(*sportart, listeAus(sport));
    }
    return katalog;
}

} // namespace tolvek
