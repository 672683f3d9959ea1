#pragma once

#include <QList>
#include <QString>

namespace tolvek {

/// What the shell tries, in order, when it moves the focus from the rail into an area: the area's category column,
/// its content, its first toolbar control, and at last a step in a direction.
enum class Ziel { kategorien, inhalt, symbolleiste, richtungssuche };

/// The targets of one attempt to enter the area `schluessel` with `uebrig` tries left (16 on the first attempt);
/// `weitere` tells whether further attempts remain. Areas with a category column try only that column until the
/// last attempt, which tries everything.
QList<Ziel> zieleBeimBetreten(bool weitere, const QString &schluessel, int uebrig);

} // namespace tolvek
