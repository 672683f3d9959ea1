#pragma once

#include <QColor>
#include <QFont>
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

/// The type scale of the kit: every text of a dialog, a card or a message view takes one of these sizes.
enum class TextStyle {
    title,   ///< 22 logical pixels: the title of a dialog or a failure view
    heading, ///< 16: a name or a heading inside a card or a list
    body,    ///< 14: running text
    caption, ///< 12: notes, counts, technical text
};

/// The size of a style in logical pixels.
int textPixelSize(TextStyle style);

/// `base` in the size of `style`.
QFont textFont(TextStyle style, QFont base = QFont());

/// Marks a push button as the filled main action of its dialog or view; the theme's style sheet gives it the
/// accent's face, unfocused and focused.
inline constexpr char kFilledProperty[] = "filled";

/// Set on a control that a `FocusRing` wears: the ring is its one focus mark, so the style draws none.
inline constexpr char kFocusRingProperty[] = "focusRing";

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
    /// Text and symbols on a face of the primary colour.
    QColor onPrimary() const;
    /// The primary colour at 16 % over the surface beneath: selected rows.
    QColor faintPrimary() const;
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
