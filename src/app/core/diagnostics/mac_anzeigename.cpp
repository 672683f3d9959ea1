/*
 * Looks up a Mac's model identifier in a fixed table of display names and appends the processor
 * brand. The table is written as groups of identifiers per name and turned into a hash once, on
 * the first call. Identifiers it lacks fall back to the reported model name, or to the bare
 * identifier.
 */
#include "core/diagnostics/mac_anzeigename.h"

#include <QHash>

namespace tolvek {

namespace {

const QHash<QString, QString> &modelle()
{
    static const QHash<QString, QString> table = [] {
        // Holds one display name with its identifiers, so that a name shared by several models is
        // written once; a new model is added to its group's list.
        struct Gruppe
        {
            QString name;
            QStringList kennungen;
        };
        const QList<Gruppe> gruppen{
            {QStringLiteral("Mac mini"),
             {QStringLiteral("Macmini9,1"), QStringLiteral("Mac14,3"), QStringLiteral("Mac14,12"),
              QStringLiteral("Mac16,10"), QStringLiteral("Mac16,11"), QStringLiteral("Mac17,16")}},
            {QStringLiteral("iMac 24\""),
             {QStringLiteral("iMac21,1"), QStringLiteral("iMac21,2"), QStringLiteral("Mac15,4"),
              QStringLiteral("Mac15,5"), QStringLiteral("Mac16,2"), QStringLiteral("Mac16,3")}},
            {QStringLiteral("MacBook Air 13\""),
             {QStringLiteral("MacBookAir10,1"), QStringLiteral("Mac14,2"), QStringLiteral("Mac15,12"),
              QStringLiteral("Mac16,12")}},
            {QStringLiteral("MacBook Air 15\""),
             {QStringLiteral("Mac14,15"), QStringLiteral("Mac15,13"), QStringLiteral("Mac16,13")}},
            {QStringLiteral("MacBook Pro 13\""), {QStringLiteral("MacBookPro17,1"), QStringLiteral("Mac14,7")}},
            {QStringLiteral("MacBook Pro 14\""), {QStringLiteral("MacBookPro18,3"), QStringLiteral("MacBookPro18,4")}},
            {QStringLiteral("MacBook Pro 16\""), {QStringLiteral("MacBookPro18,1"), QStringLiteral("MacBookPro18,2")}},
            {QStringLiteral("Mac Studio"),
             {QStringLiteral("Mac13,1"), QStringLiteral("Mac13,2"), QStringLiteral("Mac14,13"),
              QStringLiteral("Mac14,14")}},
        };
        QHash<QString, QString> t;
        // Flattens the groups to one entry per identifier. An identifier listed in two groups
        // would keep the later name, as insert replaces.
        for (const Gruppe &g : gruppen)
            for (const QString &k : g.kennungen)
                t.insert(k, g.name);
        return t;
    }();
    return table;
}

} // namespace

QString macAnzeigename(const QString &marke, const QString &modellKennung, const QString &modellName)
{
    QString name = modelle().value(modellKennung);
    // The lookup gives an empty string for an unknown identifier. "Mac99,1" with the name "Unknown
    // Model" or no name thus becomes "Mac (Mac99,1)".
    if (name.isEmpty())
        name = !modellName.isEmpty() && modellName != QLatin1String("Unknown Model")
                   ? modellName
                   : QStringLiteral("Mac (%1)").arg(modellKennung);
    return marke.isEmpty() ? name : name + QStringLiteral(" \u00B7 ") + marke;
}

} // namespace tolvek
