#pragma once

#include <QString>

namespace tolvek {

/// The first `hoechstens` characters of `text`, cut where no character is split and ended by "…"; a text that is
/// not longer comes back unchanged.
QString gekappt(const QString &text, qsizetype hoechstens);

/// The most characters the program keeps of a name or title that a provider or server sends (channels, films,
/// series, episodes, categories, stations, guide entries). Such a text is measured and drawn in one piece, at about
/// a microsecond per character each time, and a row measures, elides and draws it on every paint: a name of
/// megabytes held the interface for seconds. No real name comes near the bound, and a row shows a fraction of it.
inline constexpr qsizetype kNamenHoechstens = 500;

/// `name` as the program keeps it: cut to `kNamenHoechstens` characters.
inline QString cappedName(const QString &name)
{
    return gekappt(name, kNamenHoechstens);
}

} // namespace tolvek
