#pragma once

#include "core/models/radio_station.h"

#include <QList>
#include <QString>

namespace tolvek {

/// The group filter that lets every station through.
inline const QString kRadioAlle = QStringLiteral("__alle__");

/// How the own station list is ordered.
enum class RadioSortierung {
    eigene,    ///< the stored order
    alpha,     ///< names lower-cased, in code-unit order
    qualitaet, ///< higher bit rate first, equal ones by name in code-unit order
};

/// The key of a sort mode ("eigene", "alpha", "qualitaet").
QString radioSortierungsName(RadioSortierung sortierung);

/// The stations of `gruppe` ("__alle__" for all, "Ohne Rubrik" for those without a group) in the order of
/// `sortierung`.
QList<RadioStation> radioZeilen(const QList<RadioStation> &stations, const QString &gruppe, RadioSortierung sortierung);

/// One fixed category of the add screen: a country code or a directory tag.
struct RadioKategorie
{
    QString id;
    QString label;
    QString land;
    QString tag;
};

/// The thirteen categories in their order.
const QList<RadioKategorie> &radioKategorien();
/// The category of `id`; "de" for an id that is not in the table.
const RadioKategorie &radioKategorie(const QString &id);

} // namespace tolvek
