#pragma once

#include <QString>

#include <optional>
#include <string_view>

namespace tolvek {

/// The first `hoechstens` characters of `text`, cut where no character is split and ended by "…"; a text that is
/// not longer comes back unchanged.
QString gekappt(const QString &text, qsizetype hoechstens);

/// The most characters the program keeps of a name or title that a provider or server sends (channels, films,
/// series, episodes, categories, stations, guide entries). Such a text is measured and drawn in one piece, at about
/// a microsecond per character each time, and a row measures, elides and draws it on every paint: a name of
/// megabytes held the interface for seconds. No real name comes near the bound, and a row shows a fraction of it.
inline constexpr qsizetype kNamenHoechstens = 500;

/// `name` as the program keeps it, on one line and in the order it is read: the marks that force a direction or
/// isolate a stretch (U+202A–U+202E, U+2066–U+2069) dropped, so that a name cannot show reversed; each run of
/// control characters and line or paragraph separators one space, so that a row or a title bar stays one line high
/// (a name changed so is trimmed); cut to `kNamenHoechstens` characters. Right-to-left text keeps its own order.
QString cappedName(const QString &name);

/// Whether `cappedName` keeps the UTF-8 text `utf8` as it is, so that it needs no decoding: nothing to drop or
/// replace and within the bound in bytes (UTF-8 takes at least a byte for each UTF-16 unit).
bool isKeptName(std::string_view utf8);
bool isKeptName(QStringView name);

/// The most characters the program keeps of a description, a plot or another long text from outside (a film's
/// or a series' plot, a guide entry's description). A label lays such a text out whole on the interface thread
/// each time its size is asked: one of megabytes held it for tens of seconds. A page shows less than this.
inline constexpr qsizetype kBeschreibungHoechstens = 4'000;

/// `text` as the program keeps a description: each run of combining marks kept to its first 30, as Unicode's
/// stream-safe text has them, and cut to `kBeschreibungHoechstens` characters. Marks stacked on one letter are
/// laid out in a time that grows with the square of their number: 4,000 of them took 0.3 s in one label.
QString cappedDescription(const QString &text);
std::optional<QString> cappedDescription(const std::optional<QString> &text);

/// Whether `cappedDescription` keeps the UTF-8 text `utf8` as it is, so that it needs no decoding.
bool isKeptDescription(std::string_view utf8);

} // namespace tolvek
