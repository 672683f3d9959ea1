#pragma once

#include "core/models/epg_entry.h"

#include <QList>
#include <QString>
#include <optional>

namespace tolvek {

class Clock;
class MessageTexts;

/// The programme texts the live list and its preview share.
namespace ProgrammZeilen {

/// "HH:MM" of the local time on the 24-hour clock, whatever zone `zeit` is given in.
QString uhrzeit(const QDateTime &zeit);
/// "HH:MM–HH:MM" of the entry's start and end.
QString zeitspanne(const EpgEntry &entry);
/// The first entry that runs now.
std::optional<EpgEntry> laufend(const QList<EpgEntry> &entries, const Clock &clock);
/// The first `anzahl` entries that start after now, in the order of the list.
QList<EpgEntry> folgende(const QList<EpgEntry> &entries, const Clock &clock, int anzahl);
/// The elapsed share of the entry in 0..1; 0 when it lasts less than a second.
double fortschritt(const EpgEntry &entry, const Clock &clock);
/// "<start>–<end>   ·   <rest>", the rest in whole minutes while one is left, else "ending now".
QString restZeile(const MessageTexts &texte, const EpgEntry &entry, const Clock &clock);

} // namespace ProgrammZeilen

} // namespace tolvek
