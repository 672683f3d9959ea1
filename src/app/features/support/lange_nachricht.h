#pragma once

#include <QString>

class QWidget;

namespace tolvek {

/// How much of a message a bubble or the new-message notice lays out: a longer one shows its start and "…", and
/// the bubble offers the whole text in a view that lays out only what is in sight. A message of millions of
/// characters would otherwise be laid out whole on every size question and paint.
inline constexpr qsizetype kGezeigteZeichen = 2000;

/// The first `hoechstens` characters of `text`, cut where no character is split and ended by "…"; a text that is
/// not longer comes back unchanged.
QString gekappt(const QString &text, qsizetype hoechstens = kGezeigteZeichen);
inline bool wirdGekappt(const QString &text)
{
    return text.size() > kGezeigteZeichen;
}

/// Opens a dialog over `requester` with the whole of `text`, scrollable by the remote and laid out piece by piece as
/// it scrolls into view.
void ganzeNachrichtZeigen(QWidget *requester, const QString &text);

} // namespace tolvek
