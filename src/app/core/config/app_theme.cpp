/*
 * Derives a complete dark look from three stored colours per accent and one shared text colour. An
 * AppAccent holds just an enum value that indexes the colour table; its getters read that row or
 * blend from it towards white. theme() passes the accent to two builders, one for the palette and
 * one for the style sheet, and both call back into those getters, so the two agree on every
 * derived shade. Nothing is cached or changed, so calls may come in any order. Text sizes are a
 * separate, accent-independent lookup.
 */
#include "core/config/app_theme.h"

#include <cmath>

namespace tolvek {

namespace {

struct AccentDaten
{
    const char *name;
    const char *label;
    QRgb primary;
    QRgb secondary;
    QRgb background;
};

// The rows must stand in the order of AppAccent::Wert, whose value is used directly as the index:
// aurum is 2 and so reads the third row.
constexpr std::array<AccentDaten, 5> kDaten{{
    {"nova", "Nova", 0xFFB3A284, 0xFFD8C9AE, 0xFF171209},
    {"amber", "Amber", 0xFFFF7A18, 0xFFFFB067, 0xFF120C06},
    {"aurum", "Aurum", 0xFFF2A33C, 0xFFF7C987, 0xFF171209},
    {"lagoon", "Lagoon", 0xFF00C2C7, 0xFF6FE3E6, 0xFF061214},
    {"ember", "Ember", 0xFFE23E57, 0xFFFF8095, 0xFF140608},
}};

constexpr QRgb kText = 0xFFF5E9D7;
// Used by faintPrimary(), and through it by both the palette's highlight and the style sheet's
// selected items.
constexpr double kFaint = 0.16;

// Each channel moved linearly from the colour towards white.
QColor zuWeiss(const QColor &farbe, double anteil)
{
    // Rounded per channel: red 23 at 0.06 gives 23 + 232 * 0.06 = 36.92, so 37. A share of 0 keeps
    // the colour, 1 gives white.
    const auto kanal = [anteil](int c) { return int(std::lround(c + (255 - c) * anteil)); };
    return QColor(kanal(farbe.red()), kanal(farbe.green()), kanal(farbe.blue()));
}

// Works on its own copy and replaces the alpha the colour had; it does not multiply the two.
QColor mitDeckkraft(QColor farbe, double deckkraft)
{
    farbe.setAlphaF(float(deckkraft));
    return farbe;
}

// `oben` at the given opacity laid over `unten`, as one opaque colour.
QColor ueber(const QColor &unten, const QColor &oben, double deckkraft)
{
    // Any alpha of the two inputs is ignored. Red 242 at 0.34 over 49 gives 49 + 193 * 0.34 =
    // 114.62, so 115.
    const auto kanal = [deckkraft](int u, int o) { return int(std::lround(u + (o - u) * deckkraft)); };
    return QColor(kanal(unten.red(), oben.red()), kanal(unten.green(), oben.green()), kanal(unten.blue(), oben.blue()));
}

QString css(const QColor &farbe)
{
    // The alpha goes out as an integer from 0 to 255, not as a fraction: an opacity of 0.34 is
    // written as 87.
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(farbe.red())
        .arg(farbe.green())
        .arg(farbe.blue())
        .arg(farbe.alpha());
}

QString css(const QColor &farbe, double deckkraft)
{
    return css(mitDeckkraft(farbe, deckkraft));
}

QPalette palette(const AppAccent &accent)
{
    const QColor text(kText), b = accent.background(), flaeche = accent.surface(), hoch = accent.surfaceHigh();
    QPalette p;
    // Each group is set explicitly, because a colour set for one group does not reach the others.
    // Disabled differs only in its window, field and button text, which drop to 38 % opacity.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const QColor schrift = g == QPalette::Disabled ? mitDeckkraft(text, 0.38) : text;
        p.setColor(g, QPalette::Window, b);
        p.setColor(g, QPalette::WindowText, schrift);
        p.setColor(g, QPalette::Base, b);
        p.setColor(g, QPalette::AlternateBase, flaeche);
        p.setColor(g, QPalette::Text, schrift);
        p.setColor(g, QPalette::Button, flaeche);
        p.setColor(g, QPalette::ButtonText, schrift);
        p.setColor(g, QPalette::BrightText, Qt::white);
        p.setColor(g, QPalette::PlaceholderText, mitDeckkraft(text, 0.6));
        p.setColor(g, QPalette::ToolTipBase, hoch);
        p.setColor(g, QPalette::ToolTipText, text);
        // Selected rows and selected text: the secondary colour on a faint primary.
        p.setColor(g, QPalette::Highlight, accent.faintPrimary());
        p.setColor(g, QPalette::HighlightedText, accent.secondary());
        p.setColor(g, QPalette::Link, accent.secondary());
        p.setColor(g, QPalette::LinkVisited, accent.secondary());
        // The roles that styles shade edges with take the accent's own surfaces, from lightest to
        // darkest, so natively drawn frames stay within the dark look.
        p.setColor(g, QPalette::Light, hoch);
        p.setColor(g, QPalette::Midlight, hoch);
        p.setColor(g, QPalette::Mid, flaeche);
        p.setColor(g, QPalette::Dark, b);
        p.setColor(g, QPalette::Shadow, Qt::black);
    }
    return p;
}

// Qt draws whole pixels: the 1.4-wide lines of bars and the drawer become 1 pixel.
QString styleSheet(const AppAccent &accent)
{
    // The order of the rules matters: where two selectors are equally specific, the later one
    // wins. A type counts least; each attribute and each pseudo-state counts the same, above it.
    // Check both specificity and position before moving or adding a rule.
    const QColor p = accent.primary(), s = accent.secondary();
    const QString b = css(accent.background()), flaeche = css(accent.surface()), hoch = css(accent.surfaceHigh()),
                  text = css(QColor(kText)), fokus = css(p, 0.34), weiss70 = css(Qt::white, 0.70);
    const QString rolle = QString::fromLatin1(ThemeRole::kProperty);
    // Builds an attribute selector such as [themeRole="card"]. Qt evaluates it when the widget is
    // polished, so a role set later needs a repolish to show.
    const auto mitRolle = [&rolle](const char *wert) {
        return QStringLiteral("[%1=\"%2\"]").arg(rolle, QString::fromLatin1(wert));
    };

    QString q;
    q += QStringLiteral("QFrame%1 { background-color: %2; border: 1px solid %3; border-radius: 14px; }\n")
             .arg(mitRolle(ThemeRole::card), flaeche, fokus);
    q += QStringLiteral("%1 { background-color: %2; border: none; border-bottom: 1px solid %3; }\n")
             .arg(mitRolle(ThemeRole::titleBar), b, css(p, 0.45));
    q += QStringLiteral("%1 { background-color: %2; }\n").arg(mitRolle(ThemeRole::navigationBar), flaeche);
    q += QStringLiteral("%1 { background-color: %2; }\n").arg(mitRolle(ThemeRole::navigationRail), flaeche);
    // Role plus type outranks the plain button rule further down, so navigation items stay
    // transparent although that rule comes later.
    q += QStringLiteral("%1 QToolButton, %2 QToolButton { background: transparent; border: none; border-radius: 16px; "
                        "color: %3; font-weight: 400; }\n")
             .arg(mitRolle(ThemeRole::navigationBar), mitRolle(ThemeRole::navigationRail), weiss70);
    q += QStringLiteral("%1 QToolButton { font-size: 12pt; }\n").arg(mitRolle(ThemeRole::navigationBar));
    // More specific than the general focus rule, so a checked item keeps this face while focused
    // and takes only the border from there.
    q += QStringLiteral("%1 QToolButton:checked, %2 QToolButton:checked { background-color: %3; color: %4; "
                        "font-weight: 600; }\n")
             .arg(mitRolle(ThemeRole::navigationBar), mitRolle(ThemeRole::navigationRail), css(p, 0.30), css(s));
    q += QStringLiteral("QLineEdit, QTextEdit, QPlainTextEdit, QAbstractSpinBox, QComboBox { background-color: %1; "
                        "color: %2; border: 1px solid %3; border-radius: 12px; padding: 4px 8px; }\n")
             .arg(css(Qt::white, 0.04), text, fokus);
    q += QStringLiteral("QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus, QAbstractSpinBox:focus, "
                        "QComboBox:focus { border: 2px solid %1; }\n")
             .arg(css(p));
    q += QStringLiteral("QDialog { background-color: %1; border: 1px solid %2; border-radius: 18px; }\n")
             .arg(hoch, css(p, 0.45));
    q += QStringLiteral("QMenu, QComboBox QAbstractItemView { background-color: %1; border: 1px solid %2; "
                        "border-radius: 12px; }\n")
             .arg(hoch, css(p, 0.40));
    q += QStringLiteral("%1 { background-color: %2; border: none; border-right: 1px solid %3; }\n")
             .arg(mitRolle(ThemeRole::drawer), flaeche, css(p, 0.45));
    q += QStringLiteral("%1 { background-color: %2; color: %3; border: 1px solid %4; border-radius: 12px; "
                        "padding: 12px 16px; }\n")
             .arg(mitRolle(ThemeRole::snackBar), hoch, text, css(p, 0.45));
    // A transparent border keeps the content in place when the focus border appears. That border is a button's one
    // focus mark: the style's own frame around the label would be a second one (checkable buttons drew it).
    q += QStringLiteral("QPushButton, QToolButton { background-color: %1; color: %2; border: 3px solid transparent; "
                        "border-radius: 20px; padding: 6px 18px; outline: none; }\n")
             .arg(hoch, text);
    // The focus overlay lies on the button's own colour.
    q += QStringLiteral("QPushButton:focus, QToolButton:focus { background-color: %1; border: 3px solid %2; }\n")
             .arg(css(ueber(accent.surfaceHigh(), p, 0.34)), css(s));
    q += QStringLiteral("QPushButton%1 { background: transparent; color: %2; border: 1px solid %3; }\n")
             .arg(mitRolle(ThemeRole::outlinedButton), css(s), css(p, 0.70));
    // Needed because the outlined rule above is as specific as the general focus rule and comes
    // later; without this one its thin border would hide the focus mark.
    q += QStringLiteral("QPushButton%1:focus { background-color: %2; border: 3px solid %3; }\n")
             .arg(mitRolle(ThemeRole::outlinedButton), fokus, css(s));
    // Text buttons, the secondary actions of dialogs, and bare symbols.
    q += QStringLiteral("QPushButton:flat { background: transparent; color: %1; }\n").arg(css(s));
    // Sets only the background, so the focus border of the general rule still appears on such a
    // button.
    q += QStringLiteral("QToolButton[autoRaise=\"true\"] { background: transparent; }\n");
    // The main action: the accent's face, brighter and framed in white while focused.
    const QString gefuellt = QStringLiteral("QPushButton[%1=\"true\"]").arg(QString::fromLatin1(kFilledProperty));
    q += QStringLiteral("%1 { background-color: %2; color: %3; font-weight: 600; }\n")
             .arg(gefuellt, css(p), css(accent.onPrimary()));
    // The extra pseudo-state lifts this above the plain filled rule, which would otherwise keep
    // the unbrightened face.
    q += QStringLiteral("%1:focus { background-color: %2; border: 3px solid white; }\n")
             .arg(gefuellt, css(ueber(p, Qt::white, 0.18)));
    q += QStringLiteral("%1:disabled { background-color: %2; color: %3; }\n")
             .arg(gefuellt, css(p, 0.38), css(accent.onPrimary(), 0.6));
    // A control inside a focus ring shows the ring as its one focus mark: its face stays as it is unfocused.
    const QString ring = QStringLiteral("[%1=\"true\"]:focus").arg(QString::fromLatin1(kFocusRingProperty));
    // The transparent border keeps the usual 3 pixels, so the content does not move when the ring
    // appears.
    q += QStringLiteral("QPushButton%1, QToolButton%1 { background-color: %2; border: 3px solid transparent; }\n")
             .arg(ring, hoch);
    // The additional attribute makes these outrank the ring rule just above, which would give flat
    // buttons an opaque face.
    q +=
        QStringLiteral("QPushButton[flat=\"true\"]%1, QToolButton[autoRaise=\"true\"]%1 { background: transparent; }\n")
            .arg(ring);
    // Only the face needs restoring. The white border of the focused filled button is already
    // gone: the general ring rule is equally specific, comes later and makes it transparent.
    q += QStringLiteral("%1%2 { background-color: %3; }\n").arg(gefuellt, ring, css(p));
    // Repeats the unfocused outlined look, since the ring rule would replace both its background
    // and its border.
    q += QStringLiteral("QPushButton%1%2 { background: transparent; border: 1px solid %3; }\n")
             .arg(mitRolle(ThemeRole::outlinedButton), ring, css(p, 0.70));
    // Outranks the focus rule that follows through its additional attribute, even though that one
    // comes later.
    q += QStringLiteral("QCheckBox%1, QRadioButton%1, QSlider%1 { background: transparent; }\n").arg(ring);
    q += QStringLiteral("QCheckBox:focus, QRadioButton:focus { background-color: %1; }\n").arg(fokus);
    q += QStringLiteral("QAbstractItemView::item:selected { background-color: %1; color: %2; }\n")
             .arg(css(accent.faintPrimary()), css(s));
    // Shapes 4 and 5 are QFrame's horizontal and vertical lines. Both are drawn as a filled
    // background one pixel high instead of a border.
    q += QStringLiteral("QFrame[frameShape=\"4\"], QFrame[frameShape=\"5\"] { border: none; background-color: %1; "
                        "min-height: 1px; max-height: 1px; margin: 0px; }\n")
             .arg(css(Qt::white, 0.07));
    // Must follow the rule above, which also limits vertical lines to one pixel in height. This
    // lifts that limit to Qt's maximum widget size and fixes the width instead.
    q += QStringLiteral("QFrame[frameShape=\"5\"] { min-height: 0px; max-height: 16777215px; min-width: 1px; "
                        "max-width: 1px; }\n");
    // Scroll bars: a thin rounded thumb on no track, like the rest of the dark surfaces.
    q += QStringLiteral("QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; border: none; }\n"
                        "QScrollBar:horizontal { background: transparent; height: 10px; margin: 2px; border: none; }\n"
                        "QScrollBar::handle { background-color: %1; border-radius: 3px; }\n"
                        "QScrollBar::handle:hover { background-color: %2; }\n"
                        "QScrollBar::handle:vertical { min-height: 32px; }\n"
                        "QScrollBar::handle:horizontal { min-width: 32px; }\n"
                        "QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; border: none; }\n"
                        "QScrollBar::add-page, QScrollBar::sub-page { background: none; }\n")
             .arg(css(Qt::white, 0.22), css(Qt::white, 0.40));
    q += QStringLiteral("QProgressBar { background-color: %1; color: %2; border: none; border-radius: 2px; }\n")
             .arg(hoch, text);
    q += QStringLiteral("QProgressBar::chunk { background-color: %1; border-radius: 2px; }\n").arg(css(p));
    return q;
}

} // namespace

int textPixelSize(TextStyle style)
{
    switch (style) {
    case TextStyle::title:
        return 22;
    case TextStyle::heading:
        return 16;
    case TextStyle::body:
        return 14;
    case TextStyle::caption:
        return 12;
    }
    // Reached only by a value outside the enum, which gets the body size. Without a default label,
    // compilers can warn when a new style has no case.
    return 14;
}

QFont textFont(TextStyle style, QFont base)
{
    // Replaces whatever size the font had, in points or pixels; family, weight and the rest of the
    // base stay.
    base.setPixelSize(textPixelSize(style));
    return base;
}

AppAccent AppAccent::byName(const QString &name)
{
    // The comparison is case-sensitive and uses the stored name, not the label: "lagoon" is found,
    // "Lagoon" falls through to aurum.
    for (Wert wert : kWerte)
        if (name == QLatin1String(kDaten[wert].name))
            return wert;
    return aurum;
}

QColor AppAccent::textColor()
{
    return QColor(kText);
}

QColor AppAccent::errorColor()
{
    // Neither the palette nor the style sheet contains this colour, so a widget showing an error
    // has to apply it itself.
    return QColor(0xFFCF6679);
}

QString AppAccent::name() const
{
    return QString::fromLatin1(kDaten[m_wert].name);
}

QString AppAccent::label() const
{
    return QString::fromLatin1(kDaten[m_wert].label);
}

QColor AppAccent::primary() const
{
    return QColor(kDaten[m_wert].primary);
}

QColor AppAccent::onPrimary() const
{
    // The accent's near-black background doubles as the text colour on its bright primary face.
    return background();
}

QColor AppAccent::faintPrimary() const
{
    // The result is translucent, so its final shade depends on what it is painted over.
    return mitDeckkraft(primary(), kFaint);
}

QColor AppAccent::secondary() const
{
    return QColor(kDaten[m_wert].secondary);
}

QColor AppAccent::background() const
{
    return QColor(kDaten[m_wert].background);
}

QColor AppAccent::surface() const
{
    return zuWeiss(background(), 0.06);
}

QColor AppAccent::surfaceHigh() const
{
    // For aurum, the background (23, 18, 9) becomes (49, 44, 36).
    return zuWeiss(background(), 0.11);
}

AppTheme AppAccent::theme() const
{
    // Both parts are built anew on each call, so a caller that needs them often should keep the
    // result.
    return AppTheme{palette(*this), styleSheet(*this)};
}

} // namespace tolvek
