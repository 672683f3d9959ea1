#pragma once

#include "features/shared/material_symbol.h"

#include <QString>

class QWidget;

namespace tolvek {

class AntwortDialog;

/// The bottom sheets of the film and series lists: a header with a symbol and the item's title above a divider, and
/// one entry per answer.
class ListenBlatt
{
public:
    /// The sheet `name` over `requester`, closed with it; its entries are named "<bereich>-blatt-<answer>".
    static AntwortDialog *oeffnen(QWidget *requester, const QString &name, const QString &bereich,
                                  MaterialSymbol symbol, const QString &titel);
    /// An entry that answers `antwort`; `unterzeile` adds a second line.
    static void eintrag(AntwortDialog *dialog, const QString &bereich, const QString &antwort, MaterialSymbol symbol,
                        const QString &text, const QString &unterzeile = {});
};

} // namespace tolvek
