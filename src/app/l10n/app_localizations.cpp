/*
 * Turns locale tags into catalogue tables and ties a language to a widget tree. A scope is a
 * dynamic property on a root widget that holds a language code; a lookup climbs from a widget
 * through its parents to the nearest such property and builds a fresh table from it. A scope must
 * therefore be set on the widget or one of its ancestors before L::of is called there.
 */
#include "l10n/app_localizations.h"

#include <QCoreApplication>
#include <QEvent>
#include <QVariant>
#include <QWidget>

#include <stdexcept>

namespace tolvek {

namespace {

// Dynamic property on a scope's root widget holding the scope's language code.
constexpr char kScopeProperty[] = "tolvekLocalizationScope";

// The language classes add no data to L, so returning them by value as L loses nothing.
L makeTable(Language language)
{
    switch (language) {
    case Language::Ar:
        return LAr();
    case Language::Cs:
        return LCs();
    case Language::Da:
        return LDa();
    case Language::De:
        return LDe();
    case Language::El:
        return LEl();
    case Language::En:
        return LEn();
    case Language::Es:
        return LEs();
    case Language::Fi:
        return LFi();
    case Language::Fr:
        return LFr();
    case Language::Hi:
        return LHi();
    case Language::Hu:
        return LHu();
    case Language::It:
        return LIt();
    case Language::Ja:
        return LJa();
    case Language::Ko:
        return LKo();
    case Language::Nb:
        return LNb();
    case Language::Nl:
        return LNl();
    case Language::Pl:
        return LPl();
    case Language::Pt:
        return LPt();
    case Language::Ro:
        return LRo();
    case Language::Ru:
        return LRu();
    case Language::Sv:
        return LSv();
    case Language::Tr:
        return LTr();
    case Language::Uk:
        return LUk();
    case Language::Zh:
        return LZh();
    }
    // Only a value outside the enumerators gets here. The switch has no default label, so compiler
    // switch warnings can point out a language without a case.
    return LEn();
}

} // namespace

L lookupL(QStringView localeTag)
{
    const std::optional<Language> language = catalogueLanguage(localeTag);
    if (!language) {
        throw std::invalid_argument("message catalogue: unsupported locale \"" + localeTag.toString().toStdString() +
                                    "\"");
    }
    return makeTable(*language);
}

bool isSupportedLocale(QStringView localeTag)
{
    return catalogueLanguage(localeTag).has_value();
}

std::optional<L> L::tryOf(const QWidget *widget)
{
    // parentWidget() also leads out of a window, so a dialog with a parent finds its parent's
    // scope. A null widget skips the loop and gives none.
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        const QVariant code = w->property(kScopeProperty);
        // A property that was never set reads as an invalid QVariant, which is how ordinary
        // widgets are told from scopes.
        if (code.isValid())
            return lookupL(code.toString());
    }
    return std::nullopt;
}

L L::of(const QWidget *widget)
{
    std::optional<L> table = tryOf(widget);
    if (!table)
        throw std::logic_error("L::of: no localisation scope above this widget");
    return *table;
}

void setLocalizationScope(QWidget *root, const QString &languageCode)
{
    // The tag is reduced to its canonical code before it is stored, so going from "de-DE" to
    // "de_AT" compares "de" with "de" and sends no event. An unsupported tag throws here, leaving
    // the previous scope untouched.
    const QString code = lookupL(languageCode).localeName();
    const QVariant previous = root->property(kScopeProperty);
    // This must come before the event: sendEvent delivers synchronously, and handlers that call
    // L::of have to find the new code.
    root->setProperty(kScopeProperty, code);
    // The first call on a root finds no previous code and sends nothing.
    if (previous.isValid() && previous.toString() != code) {
        // QWidget passes this event on to all its children, so the whole tree re-reads its texts.
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(root, &change);
    }
}

} // namespace tolvek
