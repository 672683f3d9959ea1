/*
 * Filters and sorts station lists for display and holds the fixed table of directory categories.
 * The functions keep no state apart from that table, and callers get sorted copies while their own
 * list stays unchanged.
 */
#include "features/radio/radio_ordnung.h"

#include "core/radio/my_radio_stations.h"

#include <algorithm>

namespace tolvek {

// The user's own order also serves as the result for a value outside the enumeration.
QString radioSortierungsName(RadioSortierung sortierung)
{
    switch (sortierung) {
    case RadioSortierung::alpha:
        return QStringLiteral("alpha");
    case RadioSortierung::qualitaet:
        return QStringLiteral("qualitaet");
    case RadioSortierung::eigene:
        break;
    }
    return QStringLiteral("eigene");
}

QList<RadioStation> radioZeilen(const QList<RadioStation> &stations, const QString &gruppe, RadioSortierung sortierung)
{
    QList<RadioStation> zeilen;
    for (const RadioStation &station : stations) {
        // The two special group values are tested before a plain name: one accepts any station,
        // the other those with an empty group.
        const bool passt = gruppe == kRadioAlle ||
                           (gruppe == MyRadioStations::kOhneRubrik ? station.group.isEmpty() : station.group == gruppe);
        if (passt)
            zeilen.append(station);
    }
    // QString's own comparison is by code unit, without locale rules.
    switch (sortierung) {
    case RadioSortierung::eigene:
        break;
    case RadioSortierung::alpha:
        // Names that differ only in case compare equal and keep their given order, thanks to the
        // stable sort. By code unit "ö" comes after "z".
        std::stable_sort(zeilen.begin(), zeilen.end(), [](const RadioStation &a, const RadioStation &b) {
            return a.name.toLower() < b.name.toLower();
        });
        break;
    case RadioSortierung::qualitaet:
        // Higher bitrates come first, 320 before 128. Equal ones go by name with case counting, so
        // "Zeta" stands before "alpha".
        std::stable_sort(zeilen.begin(), zeilen.end(), [](const RadioStation &a, const RadioStation &b) {
            return a.bitrate != b.bitrate ? a.bitrate > b.bitrate : a.name < b.name;
        });
        break;
    }
    return zeilen;
}

// Each entry fills either the country or the tag, and RadioAddState::laden() chooses its query by
// whether the country is empty. The order here is also the order in the column.
const QList<RadioKategorie> &radioKategorien()
{
    static const QList<RadioKategorie> table = {
        {QStringLiteral("de"), QStringLiteral("Deutschland"), QStringLiteral("DE"), {}},
        {QStringLiteral("at"), QStringLiteral("Österreich"), QStringLiteral("AT"), {}},
        {QStringLiteral("ch"), QStringLiteral("Schweiz"), QStringLiteral("CH"), {}},
        {QStringLiteral("pop"), QStringLiteral("Pop"), {}, QStringLiteral("pop")},
        {QStringLiteral("rock"), QStringLiteral("Rock"), {}, QStringLiteral("rock")},
        {QStringLiteral("schlager"), QStringLiteral("Schlager"), {}, QStringLiteral("schlager")},
        {QStringLiteral("news"), QStringLiteral("Nachrichten"), {}, QStringLiteral("news")},
        {QStringLiteral("klassik"), QStringLiteral("Klassik"), {}, QStringLiteral("classical")},
        {QStringLiteral("jazz"), QStringLiteral("Jazz"), {}, QStringLiteral("jazz")},
        {QStringLiteral("elektro"), QStringLiteral("Elektronisch"), {}, QStringLiteral("electronic")},
        {QStringLiteral("oldies"), QStringLiteral("Oldies"), {}, QStringLiteral("oldies")},
        {QStringLiteral("country"), QStringLiteral("Country"), {}, QStringLiteral("country")},
        {QStringLiteral("hiphop"), QStringLiteral("Hip-Hop"), {}, QStringLiteral("hip hop")},
    };
    return table;
}

const RadioKategorie &radioKategorie(const QString &id)
{
    const QList<RadioKategorie> &table = radioKategorien();
    for (const RadioKategorie &kategorie : table)
        if (kategorie.id == id)
            return kategorie;
    // An unknown id yields the first entry, "de", so callers need no check. The table is static,
    // so the returned reference stays valid after the call.
    return table.first();
}

} // namespace tolvek
