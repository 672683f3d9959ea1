#pragma once

#include "support/screen_harness.h"

#include <QApplication>
#include <QLineEdit>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

namespace tolvek::test {

/// Presses Tab (or Shift+Tab with `zurueck`) until the focus is on `ziel` or inside it; false after 30 presses.
inline bool tabBis(ScreenHarness &h, const QWidget *ziel, bool zurueck = false)
{
    const auto da = [ziel] {
        const QWidget *fokus = QApplication::focusWidget();
        return fokus && (fokus == ziel || ziel->isAncestorOf(fokus));
    };
    for (int i = 0; i < 30 && !da(); ++i)
        h.press(zurueck ? Qt::Key_Backtab : Qt::Key_Tab, false, zurueck ? Qt::ShiftModifier : Qt::NoModifier);
    return da();
}

/// Types `text` key by key as a desktop keyboard does: letters, digits and a few signs.
inline void desktopTippen(ScreenHarness &h, const QString &text)
{
    for (const QChar c : text) {
        if (c.isDigit())
            h.press(Qt::Key_0 + c.digitValue());
        else if (c.isLetter())
            h.press(Qt::Key_A + (c.toLower().unicode() - 'a'), false,
                    c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier);
        else
            h.press(c.unicode());
    }
}

/// The editing keys of a desktop line edit on the field `editor`, whose part has the focus (reached by Tab, say):
/// Ctrl+A and Delete empty it, `zeichen` (three characters or more, the field must take them) is typed, BackSpace
/// takes the last one, Home and Delete the first, End and the first again append. `wo` names the field in failures.
inline void desktopTastenPruefen(ScreenHarness &h, QLineEdit *editor, const QString &zeichen, const std::string &wo)
{
    h.press(Qt::Key_A, false, Qt::ControlModifier);
    h.press(Qt::Key_Delete);
    EXPECT_EQ(editor->text(), QString()) << wo << ": Ctrl+A and Delete empty the field";
    desktopTippen(h, zeichen);
    EXPECT_EQ(editor->text(), zeichen) << wo;
    h.press(Qt::Key_Backspace);
    EXPECT_EQ(editor->text(), zeichen.chopped(1)) << wo << ": BackSpace";
    h.press(Qt::Key_Home);
    h.press(Qt::Key_Delete);
    EXPECT_EQ(editor->text(), zeichen.mid(1).chopped(1)) << wo << ": Home and Delete";
    h.press(Qt::Key_End);
    desktopTippen(h, zeichen.left(1));
    EXPECT_EQ(editor->text(), zeichen.mid(1).chopped(1) + zeichen.left(1)) << wo << ": End";
}

} // namespace tolvek::test
