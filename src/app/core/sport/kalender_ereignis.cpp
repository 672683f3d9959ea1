#include "core/sport/kalender_ereignis.h"

#include "core/sport/sport_json.h"
#include "core/sport/sport_typ_fehler.h"

namespace tolvek {

using namespace sportjson;

namespace {

constexpr qint64 kDauerOhneEndeS = 7200;

} // namespace

std::optional<KalenderEreignis> KalenderEreignis::aus(const Json &element)
{
    if (!element.is_object())
        return std::nullopt;
    const std::optional<Sportart> sport = sportVon(element);
    if (!sport)
        return std::nullopt;
    const std::optional<QDateTime> start = zeitpunkt(element, "start");
    if (!start)
        return std::nullopt;

    KalenderEreignis e;
    e.sportart = *sport;
    e.start = *start;
    e.ende = zeitpunkt(element, "ende").value_or(start->addSecs(kDauerOhneEndeS));
    e.wettbewerb = text(element, "wettbewerb");
    e.titel = text(element, "titel");
    e.heim = textOderNichts(element, "heim");
    e.gast = textOderNichts(element, "gast");
    // Read for their type only: a file that gets them wrong is not to be trusted.
    textOderNichts(element, "heimId");
    textOderNichts(element, "gastId");
    if (const Json *sender = wert(element, "sender")) {
        if (!sender->is_array())
            throw SportTypFehler(QStringLiteral("\"sender\" ist keine Liste"));
        for (const Json &name : *sender)
            if (name.is_string())
                e.sender.append(QString::fromStdString(name.get<std::string>()).toLower());
    }
    e.land = text(element, "land");
    e.liga = text(element, "liga");
    e.stufe = ganzzahl(element, "stufe").value_or(9);
    e.austragung = text(element, "austragung");
    const auto ganztags = element.find("ganztags");
    e.ganztags = ganztags != element.end() && ganztags->is_boolean() && ganztags->get<bool>();
    return e;
}

} // namespace tolvek
