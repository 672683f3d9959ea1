/*
 * Turns a stored list of area numbers into the entries the home navigation shows, and an area
 * number into its key, name and icon. railOrderFuer normalises the stored list, shownSections
 * gives the entries to display, and railStep moves along them by a signed distance. What the rail
 * leaves out is gathered by unterWeitere and filtered by weitereBereiche for the More page.
 * Nothing here keeps mutable state, so callers pass the current list with each call.
 */
#include "features/home/rail_order.h"

#include "l10n/message_texts.h"

#include <array>

namespace tolvek {

namespace {

// Replaces an empty list in railOrderFuer, railEintragFuer and shownSections. As it holds
// Bereich::weitere, an area it leaves out, such as radio, resolves to that entry.
const QList<int> kStandard{Bereich::start,  Bereich::search,  Bereich::live,    Bereich::vod,
                           Bereich::series, Bereich::weitere, Bereich::settings};

// Has to name each area of 0..11: unterWeitere draws from this list alone, so an area absent here
// could not turn up on the More page.
const QList<int> kKanonisch{Bereich::start,      Bereich::search,    Bereich::live,    Bereich::vod,
                            Bereich::series,     Bereich::mediathek, Bereich::radio,   Bereich::library,
                            Bereich::recordings, Bereich::sport,     Bereich::weitere, Bereich::settings};

bool istRailBereich(int bereich)
{
    return bereich >= 0 && bereich < Bereich::kAnzahl;
}

} // namespace

QString bereichsSchluessel(int bereich)
{
    // Indexed by the area number, so the strings follow the values of the Bereich enum and not the
    // order of the rail. A new area needs its string at exactly that position.
    static const std::array<QString, Bereich::kAnzahl> kSchluessel{
        QStringLiteral("start"),      QStringLiteral("live"),      QStringLiteral("vod"),
        QStringLiteral("series"),     QStringLiteral("mediathek"), QStringLiteral("library"),
        QStringLiteral("recordings"), QStringLiteral("settings"),  QStringLiteral("search"),
        QStringLiteral("weitere"),    QStringLiteral("radio"),     QStringLiteral("sport")};
    return istRailBereich(bereich) ? kSchluessel[bereich] : QStringLiteral("?");
}

QList<int> railOrderFuer(const QList<int> &gespeichert)
{
    if (gespeichert.isEmpty())
        return kStandard;
    QList<int> leiste;
    // 7 and 9 are dropped wherever they were stored and appended once at the end. {7, 2, 42, 0}
    // becomes {2, 0, 9, 7}, and {9} alone becomes {9, 7}.
    for (const int bereich : gespeichert)
        if (istRailBereich(bereich) && bereich != Bereich::settings && bereich != Bereich::weitere)
            leiste.append(bereich);
    leiste << Bereich::weitere << Bereich::settings;
    return leiste;
}

int railEintragFuer(int bereich, const QList<int> &leiste)
{
    const QList<int> &rail = leiste.isEmpty() ? kStandard : leiste;
    if (rail.contains(bereich))
        return bereich;
    if (rail.contains(Bereich::weitere))
        return Bereich::weitere;
    // The list cannot be empty here, since an empty one was replaced by kStandard above.
    return rail.first();
}

QList<int> shownSections(const QList<int> &leiste, bool ohneStart)
{
    QList<int> shown = leiste.isEmpty() ? kStandard : leiste;
    if (ohneStart)
        shown.removeAll(Bereich::start);
    return shown;
}

QList<int> unterWeitere(const QList<int> &leiste)
{
    QList<int> bereiche;
    // An empty list is taken literally here and gives the eleven areas other than 9, unlike in the
    // functions that fall back to kStandard.
    for (const int bereich : kKanonisch)
        if (bereich != Bereich::weitere && !leiste.contains(bereich))
            bereiche.append(bereich);
    return bereiche;
}

QList<int> weitereBereiche(const QList<int> &leiste, const std::function<bool(int)> &erlaubt, bool startWeg)
{
    QList<int> bereiche;
    // Normalising first puts 7 on the rail, so settings is not offered a second time. For an empty
    // list the candidates are mediathek, radio, library, recordings and sport.
    for (const int bereich : unterWeitere(railOrderFuer(leiste)))
        if (erlaubt(bereich) && !(startWeg && bereich == Bereich::start))
            bereiche.append(bereich);
    return bereiche;
}

std::optional<int> railStep(const QList<int> &shown, int bereich, int delta)
{
    qsizetype pos = shown.indexOf(bereich);
    // With {0, 8, 1, 9, 7} shown, area 5 counts as 9 at position 3, so a delta of -1 leads to
    // position 2, area 1.
    if (pos < 0)
        pos = shown.indexOf(railEintragFuer(bereich, shown));
    if (pos < 0)
        return std::nullopt;
    const qsizetype neu = pos + delta;
    if (neu < 0 || neu >= shown.size())
        return std::nullopt;
    return shown[neu];
}

QString bereichsName(const MessageTexts &texte, int bereich)
{
    switch (bereich) {
    case Bereich::start:
        return texte.navStart();
    case Bereich::live:
        return texte.navLive();
    case Bereich::vod:
        return texte.navMovies();
    case Bereich::series:
        return texte.navSeries();
    case Bereich::mediathek:
        return texte.navMediathek();
    case Bereich::library:
        return texte.navPrivate();
    case Bereich::recordings:
        return texte.navRecordings();
    case Bereich::settings:
        return texte.navSettings();
    case Bereich::search:
        return texte.navSearch();
    case Bereich::weitere:
        return texte.navMore();
    case Bereich::radio:
        return texte.radioTitle();
    case Bereich::sport:
        return texte.liveSportGuide();
    default:
        return QStringLiteral("?");
    }
}

MaterialSymbol bereichsSymbol(int bereich)
{
    switch (bereich) {
    case Bereich::start:
        return MaterialSymbol::home;
    case Bereich::live:
        return MaterialSymbol::tv;
    case Bereich::vod:
        return MaterialSymbol::movie;
    case Bereich::series:
        return MaterialSymbol::videoLibrary;
    case Bereich::mediathek:
        return MaterialSymbol::globe;
    case Bereich::library:
        return MaterialSymbol::folderSpecial;
    case Bereich::recordings:
        return MaterialSymbol::record;
    case Bereich::settings:
        return MaterialSymbol::settings;
    case Bereich::search:
        return MaterialSymbol::search;
    case Bereich::radio:
        return MaterialSymbol::radio;
    case Bereich::sport:
        return MaterialSymbol::sportsSoccer;
    // Bereich::weitere has no case of its own and takes its icon from here.
    default:
        return MaterialSymbol::apps;
    }
}

} // namespace tolvek
