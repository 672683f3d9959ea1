#pragma once

#include "features/shared/material_symbol.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace tolvek {

class MessageTexts;

/// The areas of the home shell by their number, as the rail order and the last area store them.
namespace Bereich {
enum : int {
    start = 0,
    live = 1,
    vod = 2,
    series = 3,
    mediathek = 4, ///< reserved: the shell shows an empty page there
    library = 5,
    recordings = 6,
    settings = 7,
    search = 8,
    weitere = 9,
    radio = 10,
    sport = 11,
};
inline constexpr int kAnzahl = 12;
} // namespace Bereich

/// The key that names an area in focus targets and log lines ("start", "live", "vod", …); "?" for any other number.
QString bereichsSchluessel(int bereich);

/// The rail order of a stored one: the default order for an empty list, else the stored areas of 0..11 other than
/// 7 and 9 in their order, closed by 9 and 7.
QList<int> railOrderFuer(const QList<int> &gespeichert);

/// The rail entry that stands for `bereich`: the area itself when it is on the rail, else More when that is, else
/// the rail's first entry. An empty rail counts as the default order.
int railEintragFuer(int bereich, const QList<int> &leiste);

/// The entries of the rail (the default order when it is empty), without area 0 when `ohneStart` is set.
QList<int> shownSections(const QList<int> &leiste, bool ohneStart);

/// The areas that are not on the rail, in the canonical order, More left out.
QList<int> unterWeitere(const QList<int> &leiste);

/// What the More page offers: `unterWeitere` of the normalised order, keeping the areas `erlaubt` accepts, without
/// area 0 when `startWeg` is set.
QList<int> weitereBereiche(const QList<int> &leiste, const std::function<bool(int)> &erlaubt, bool startWeg = false);

/// The neighbour of `bereich` on the shown rail, `delta` entries on (an area off the rail counts as its rail
/// entry); none past either end: the rail does not wrap.
std::optional<int> railStep(const QList<int> &shown, int bereich, int delta);

/// The area's name in the user's language; "?" for a number that is no area.
QString bereichsName(const MessageTexts &texte, int bereich);

/// The area's icon on the rail, in the bottom bar and on the More page; the app grid for any other number.
MaterialSymbol bereichsSymbol(int bereich);

} // namespace tolvek
