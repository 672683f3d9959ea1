#pragma once

#include <QColor>
#include <QPalette>
#include <QString>

#include <array>

namespace tolvek {

/// The application's look for one accent: the palette of every widget and the style sheet of the components.
struct AppTheme
{
    QPalette palette;
    QString styleSheet;
};

/// Widgets that have no Qt class of their own name their component through this dynamic property; the theme's
/// style sheet gives each of these values its look.
namespace ThemeRole {
inline constexpr char kProperty[] = "themeRole";
inline constexpr char card[] = "card";
inline constexpr char titleBar[] = "titleBar";
inline constexpr char navigationBar[] = "navigationBar";   ///< bottom navigation; its tool buttons are the items
inline constexpr char navigationRail[] = "navigationRail"; ///< side navigation; its tool buttons are the items
inline constexpr char drawer[] = "drawer";
inline constexpr char snackBar[] = "snackBar";
inline constexpr char outlinedButton[] = "outlinedButton";
} // namespace ThemeRole

/// One of the five colour variants of the application's one dark look.
class AppAccent
{
public:
    enum Wert { nova, amber, aurum, lagoon, ember };
    static constexpr std::array<Wert, 5> kWerte{nova, amber, aurum, lagoon, ember};

    constexpr AppAccent(Wert wert = aurum) : m_wert(wert) {}

    /// The accent whose name equals the text exactly; an empty or unknown text gives `aurum`.
    static AppAccent byName(const QString &name);
    /// The colour of the text of the whole application, the same for every accent.
    static QColor textColor();
    /// The colour of warnings and error texts, the same for every accent.
    static QColor errorColor();

    Wert wert() const { return m_wert; }
    /// The stored form: "nova", "amber", "aurum", "lagoon" or "ember".
    QString name() const;
    /// How the profile settings show it: "Nova", "Amber", …
    QString label() const;
    QColor primary() const;
    QColor secondary() const;
    QColor background() const;
    /// The background 6 % towards white: cards, panels, bars.
    QColor surface() const;
    /// The background 11 % towards white: dialogs, menus, snack bars.
    QColor surfaceHigh() const;

    AppTheme theme() const;

    constexpr bool operator==(const AppAccent &other) const = default;

private:
    Wert m_wert;
};

} // namespace tolvek
