#pragma once

#include "root/navigator.h"

#include <QString>

namespace tolvek {

/// The pages of the settings tree's rows that lead into a group or screen of its own.
enum class SettingsZiel {
    aufnahmen,
    extras,
    hilfe,
    zugaenge,
    support,
    wiedergabe,
    bildgroesse,
    puffer,
    autostart,
    zugangsdaten,
    vpn,
    bericht,
    fernwartung,
    benchmark,
};

/// The target's name in labels: "aufnahmen", "extras", "hilfe", ….
QString settingsZielName(SettingsZiel ziel);

/// The route of `ziel`'s page. A value that names no screen gets a plain settings page titled `titel`, the row's
/// title, labelled "platzhalter-<name of the target>".
Navigator::Route settingsZielRoute(SettingsZiel ziel, const QString &titel);

} // namespace tolvek
