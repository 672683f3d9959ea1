#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace tolvek {

/// Brings team names, competition names and guide texts of any language into one comparable form: lower-case plain
/// words (a–z, 0–9) without accents, German umlauts spelled out, with the common city and country names in one
/// German spelling. Stateless and thread-safe.
class SportGuide
{
public:
    SportGuide() = delete;

    /// The words of `text`, single-spaced, without leading or trailing space; possibly empty.
    static QString glatt(const QString &text);
    /// The words that identify a team: those of `glatt(name)` with at least 3 characters that are no generic club
    /// word, in order, repeats kept; a name of club words alone ("Hertha BSC") keeps those. Empty for a missing or
    /// empty name.
    static QStringList kennwoerter(const std::optional<QString> &name);
    /// The words of `glatt(name)` with at least 3 characters, club words included.
    static QStringList alleKennwoerter(const std::optional<QString> &name);
    /// The distinct words of `glatt(text)`.
    static QSet<QString> woerter(const QString &text);
    /// The form in which words of `glatt` are compared: umlauts spelled out and umlauts left off meet ("koeln" and
    /// "koln" both give "koln"), since guides write "1. FC Koln" as often as "1. FC Köln".
    static QString vergleichsform(const QString &text);
};

} // namespace tolvek
