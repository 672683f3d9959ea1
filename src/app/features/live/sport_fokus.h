#pragma once

#include "features/shared/focus_node.h"

class QWidget;

namespace tolvek {

class TvFocusScope;

/// Where the focus goes inside the columns of the sport screens (the guide and the sport selection).

/// The node lies in the scope's traversal: not null, the scope can take the focus and the node (a row: its
/// view) is one of the scope's traversable descendants.
bool haengtIn(const FocusNode &node, const TvFocusScope *scope);

/// The topmost visible entry of a column: among the scope's traversable descendants whose bottom edge lies
/// more than 1 logical pixel below the scope's top edge (entries scrolled out above do not count), the one with
/// the smallest top edge. A list view stands for the row at the top of its viewport. Null when there is none.
FocusNode obersterSichtbarer(const TvFocusScope *scope);

/// Into the sport bar: the node of the shown sport when it lies in the bar, else the bar's topmost entry.
bool inLeiste(TvFocusScope *leiste, const FocusNode &gewaehlt);

/// Into the list: the entry focused there last while it is still in the list, else the topmost visible one.
bool inListe(TvFocusScope *liste);

/// The focus is on the scope's widget or inside it.
bool haeltFokus(const QWidget *scope);

} // namespace tolvek
