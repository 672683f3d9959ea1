#include "core/sport/dazn_sendung.h"

#include "core/sport/sport_json.h"

namespace tolvek {

using namespace sportjson;

std::optional<DaznSendung> DaznSendung::aus(const Json &element)
{
    if (!element.is_object())
        return std::nullopt;
    const QString titel = text(element, "titel").trimmed();
    const std::optional<QDateTime> start = zeitpunkt(element, "start");
    const std::optional<QDateTime> ende = zeitpunkt(element, "ende");
    if (titel.isEmpty() || !start || !ende)
        return std::nullopt;
    return DaznSendung{titel, *start, *ende, text(element, "sport"), text(element, "wettbewerb")};
}

} // namespace tolvek
