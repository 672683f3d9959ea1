#include "core/sport/live_stand.h"

#include "core/sport/sport_json.h"

namespace tolvek {

using namespace sportjson;

std::optional<LiveStand> LiveStand::aus(const Json &element)
{
    if (!element.is_object())
        return std::nullopt;
    LiveStand s;
    s.heim = text(element, "heim");
    s.gast = text(element, "gast");
    if (s.heim.isEmpty() || s.gast.isEmpty())
        return std::nullopt;
    s.sportart = sportVon(element);
    s.liga = text(element, "liga");
    s.stand = text(element, "stand");
    // Anything but a list of goals counts as no goals yet; a goal count of the wrong type rejects the file.
    const Json *tore = wert(element, "tore");
    if (tore && tore->is_array()) {
        if (tore->size() > 0 && !(*tore)[0].is_null())
            s.heimTore = alsGanzzahl((*tore)[0], "tore");
        if (tore->size() > 1 && !(*tore)[1].is_null())
            s.gastTore = alsGanzzahl((*tore)[1], "tore");
    }
    return s;
}

} // namespace tolvek
