#pragma once

#include "features/shared/material_symbol.h"

#include <QString>

class QHBoxLayout;
class QPushButton;
class QWidget;

namespace tolvek {

class TextLabel;

/// The toolbar of a pushed or area page: a back arrow for the pointer on pushed pages, the title, then the actions.
struct SeitenLeiste
{
    QWidget *leiste = nullptr;
    TextLabel *titel = nullptr;
    QHBoxLayout *aktionen = nullptr;
};

/// A toolbar for `seite`, named "<name>-leiste"; with `zurueck` an arrow that leaves the page when it is on top.
SeitenLeiste seitenLeiste(QWidget *seite, const QString &name, bool zurueck);

/// A flat symbol button with a focus ring, appended to the toolbar's actions.
QPushButton *leistenKnopf(const SeitenLeiste &leiste, const QString &name, MaterialSymbol symbol);

} // namespace tolvek
