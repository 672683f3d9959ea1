/*
 * Moves a stored league choice along the rename rules of a filter file. `aus` turns the decoded
 * file into two lookup tables, the old keys with their targets and the set of keys the file knows.
 * `anwenden` then rebuilds a choice country by country from those tables and passes each entry
 * through `hinzu`, which merges entries that land on the same country. An empty league list stands
 * for the whole country, so the code must not produce one by accident. Neither step changes its
 * input.
 */
#include "core/sport/sport_umzug.h"

#include "core/sport/sport_json.h"

namespace tolvek {

using sportjson::Json;

namespace {

const Json *objekt(const Json &in, const char *key)
{
    const Json *wert = sportjson::wert(in, key);
    return wert && wert->is_object() ? wert : nullptr;
}

QHash<QString, QStringList> umzuegeAus(const Json &umzug)
{
    // Only rules with at least one usable target get in, so a key found later has a non-empty
    // list. A target without "|" is no key, and one equal to its old key moves nothing; both are
    // dropped.
    QHash<QString, QStringList> umzuege;
    for (const auto &[schluessel, ziele] : umzug.items()) {
        if (!ziele.is_array())
            continue;
        const QString alt = QString::fromStdString(schluessel);
        QStringList gelesen;
        for (const Json &ziel : ziele) {
            if (!ziel.is_string())
                continue;
            const QString text = QString::fromStdString(ziel.get<std::string>());
            if (text.contains(u'|') && text != alt)
                gelesen.append(text);
        }
        if (!gelesen.isEmpty())
            umzuege.insert(alt, gelesen);
    }
    return umzuege;
}

QSet<QString> gueltigAus(const Json &sportarten)
{
    QSet<QString> gueltig;
    for (const Json &sport : sportarten) {
        const Json *laender = sport.is_object() ? objekt(sport, "laender") : nullptr;
        if (!laender)
            continue;
        for (const auto &[schluessel, land] : laender->items()) {
            const QString praefix = QString::fromStdString(schluessel) + u'|';
            // The bare country key goes in even when the country has no "ligen", so a choice of
            // the whole country still counts as known.
            gueltig.insert(praefix);
            if (const Json *ligen = land.is_object() ? objekt(land, "ligen") : nullptr)
                for (const auto &[liga, _] : ligen->items())
                    gueltig.insert(praefix + QString::fromStdString(liga));
        }
    }
    return gueltig;
}

QString landVon(const QString &schluessel)
{
    return schluessel.left(schluessel.indexOf(u'|'));
}

// Adds a league (none: every league) of a country to a choice being built. Every league replaces a list; a
// league joins a list only when the list does not already stand for every league.
void hinzu(SportLigen &auswahl, const QString &land, const std::optional<QString> &liga)
{
    QStringList *ligen = auswahl.find(land);
    if (!liga)
        auswahl.insert(land, {});
    else if (!ligen)
        auswahl.insert(land, {*liga});
    else if (!ligen->isEmpty() && !ligen->contains(*liga))
        ligen->append(*liga);
}

// The order of the countries does not count: only what each one holds.
bool gleich(const SportLigen &auswahl, const SportLigen &ergebnis)
{
    // With equal sizes, finding each country of one side in the other is enough. The order of
    // leagues within a country does count.
    if (auswahl.size() != ergebnis.size())
        return false;
    for (const auto &[land, ligen] : auswahl) {
        const QStringList *neu = ergebnis.find(land);
        if (!neu || *neu != ligen)
            return false;
    }
    return true;
}

} // namespace

std::optional<SportUmzug> SportUmzug::aus(const Json &body)
{
    const Json *umzug = body.is_object() ? objekt(body, "umzug") : nullptr;
    const Json *sportarten = body.is_object() ? objekt(body, "sportarten") : nullptr;
    if (!umzug || !sportarten)
        return std::nullopt;
    SportUmzug gelesen{umzuegeAus(*umzug), gueltigAus(*sportarten)};
    // Without rules nothing can move, and without known keys no league target could be accepted,
    // so either table being empty gives none.
    if (gelesen.umzuege.isEmpty() || gelesen.gueltig.isEmpty())
        return std::nullopt;
    return gelesen;
}

std::optional<SportLigen> SportUmzug::anwenden(const SportLigen &auswahl) const
{
    SportLigen ergebnis;
    for (const auto &[land, ligen] : auswahl) {
        const QString landSchluessel = land + u'|';
        const auto landUmzug = umzuege.constFind(landSchluessel);
        // True means at least one target, so the loops over `*landUmzug` below add something.
        const bool landZieht = landUmzug != umzuege.cend();

        if (ligen.isEmpty()) {
            // A country move selects the whole target countries, known to the file or not.
            if (gueltig.contains(landSchluessel) || !landZieht)
                hinzu(ergebnis, land, std::nullopt);
            else
                for (const QString &ziel : *landUmzug)
                    hinzu(ergebnis, landVon(ziel), std::nullopt);
            continue;
        }

        for (const QString &liga : ligen) {
            const QString schluessel = landSchluessel + liga;
            if (gueltig.contains(schluessel)) {
                hinzu(ergebnis, land, liga);
                continue;
            }
            // The most specific rule wins: the exact league, then the league in whatever country,
            // then the move of its country. With "a|" moved to "b|", league "x" of "a" becomes the
            // candidate "b|x".
            QStringList kandidaten = umzuege.value(schluessel);
            if (kandidaten.isEmpty())
                kandidaten = umzuege.value(QStringLiteral("*|") + liga);
            if (kandidaten.isEmpty() && landZieht)
                for (const QString &ziel : *landUmzug)
                    kandidaten.append(landVon(ziel) + u'|' + liga);
            // Filtering comes after the rule is picked, so an exact rule whose targets are all
            // unknown does not fall back to a wider one; the league then stays as it is.
            kandidaten.removeIf([this](const QString &kandidat) { return !gueltig.contains(kandidat); });

            if (kandidaten.isEmpty()) {
                hinzu(ergebnis, land, liga);
                continue;
            }
            for (const QString &kandidat : kandidaten) {
                // "b|y" yields league "y"; "b|" yields an empty text, which selects the whole
                // country "b" and replaces leagues already gathered for it.
                const QString zielLiga = kandidat.mid(kandidat.indexOf(u'|') + 1);
                hinzu(ergebnis, landVon(kandidat), zielLiga.isEmpty() ? std::nullopt : std::optional(zielLiga));
            }
        }
    }
    if (gleich(auswahl, ergebnis))
        return std::nullopt;
    return ergebnis;
}

} // namespace tolvek
