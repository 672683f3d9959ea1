#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace tolvek {

/// Brings team names, competition names and guide texts of any language into one comparable form: lower-case plain
/// words (a–z, 0–9) with the common city and country names in one German spelling. Stateless and thread-safe.
class SportGuide
{
public:
    SportGuide() = delete;

    /// The words of `text`, single-spaced, without leading or trailing space; possibly empty.
    static QString glatt(const QString &text);
    /// The words that identify a team: those of `glatt(name)` with at least 3 characters that are no generic club
    /// word, in order, repeats kept. Empty for a missing or empty name.
    static QStringList kennwoerter(const std::optional<QString> &name);
    /// The distinct words of `glatt(text)`.
    static QSet<QString> woerter(const QString &text);
};

} // namespace tolvek
