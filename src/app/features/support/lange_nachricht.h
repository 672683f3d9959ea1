#pragma once

#include "core/utils/capped_text.h"

#include <QString>

class QFontMetrics;
class QWidget;

namespace tolvek {

/// How much of a message a bubble or the new-message notice lays out: a longer one shows its start and "…", and
/// the bubble offers the whole text in a view that lays out only what is in sight. A message of millions of
/// characters would otherwise be laid out whole on every size question and paint.
inline constexpr qsizetype kGezeigteZeichen = 2000;

inline bool wirdGekappt(const QString &text)
{
    return text.size() > kGezeigteZeichen;
}

/// `text` on one line: every run of blanks as one blank, trimmed; a result longer than `hoechstens` becomes its
/// first `hoechstens` - 1 characters, right-trimmed, and "…". Reads only as far into `text` as the result needs.
QString einzeilig(QStringView text, qsizetype hoechstens);

/// `text` with every run of non-blank characters wider than `breite` in `schrift` cut to that width and ended by
/// "…": such a run cannot wrap, and a label would cut it off at its edge without a sign.
QString ueberbreiteGekuerzt(const QString &text, const QFontMetrics &schrift, int breite);

/// Opens a dialog over `requester` with the whole of `text`, scrollable by the remote and laid out piece by piece as
/// it scrolls into view. The view takes the text in pieces, one per turn of the event loop, from its start on.
void ganzeNachrichtZeigen(QWidget *requester, const QString &text);

} // namespace tolvek
