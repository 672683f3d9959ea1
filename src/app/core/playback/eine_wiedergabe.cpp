/*
 * Keeps a process-wide list of players with their pause and save callbacks, so that a starting
 * player can pause the others and a forced end can save positions. Entries whose owner has died
 * are swept before the callbacks run.
 */
#include "core/playback/eine_wiedergabe.h"

#include <QList>
#include <QPointer>

namespace tolvek {

namespace {

struct Eintrag
{
    QPointer<const QObject> besitzer;
    std::function<void()> pausieren;
    std::function<void()> sichern;
};

QList<Eintrag> &eintraege()
{
    static QList<Eintrag> liste;
    return liste;
}

void aufraeumen()
{
    eintraege().removeIf([](const Eintrag &e) { return e.besitzer.isNull(); });
}

} // namespace

void EineWiedergabe::anmelden(const QObject *besitzer, std::function<void()> pausieren, std::function<void()> sichern)
{
    abmelden(besitzer);
    eintraege().append({besitzer, std::move(pausieren), std::move(sichern)});
}

void EineWiedergabe::abmelden(const QObject *besitzer)
{
    eintraege().removeIf([besitzer](const Eintrag &e) { return e.besitzer == besitzer; });
    aufraeumen();
}

void EineWiedergabe::beginnt(const QObject *besitzer)
{
    aufraeumen();
    // A copy: pausing may register or withdraw players.
    const QList<Eintrag> andere = eintraege();
    // The owner is checked again at each step because an earlier callback may have destroyed it;
    // its QPointer in the copy then reads null.
    for (const Eintrag &e : andere)
        if (e.besitzer && e.besitzer != besitzer)
            e.pausieren();
}

void EineWiedergabe::alleSichern()
{
    aufraeumen();
    const QList<Eintrag> alle = eintraege();
    for (const Eintrag &e : alle)
        if (e.besitzer && e.sichern)
            e.sichern();
}

} // namespace tolvek
