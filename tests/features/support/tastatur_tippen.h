#pragma once

#include "support/screen_harness.h"

#include <QApplication>
#include <QWidget>

#include <cstdlib>

namespace tolvek::test {

/// Types `text` (small letters, digits and blanks) on the open on-screen keyboard as a remote does: for each
/// character the arrows walk to its key and OK types it; OK on the keyboard's own OK key ends it. False when a key
/// is missing or cannot be reached.
inline bool tastaturTippen(ScreenHarness &h, const QString &text)
{
    const auto taste = [](const QString &name) -> QWidget * {
        for (QWidget *w : QApplication::allWidgets())
            if (w->objectName() == QLatin1String("taste-") + name && w->isVisible())
                return w;
        return nullptr;
    };
    const auto hin = [&h](QWidget *ziel) {
        for (int i = 0; i < 60 && QApplication::focusWidget() != ziel; ++i) {
            QWidget *fokus = QApplication::focusWidget();
            if (!fokus)
                return false;
            const QPoint von = fokus->mapToGlobal(fokus->rect().center());
            const QPoint nach = ziel->mapToGlobal(ziel->rect().center());
            if (std::abs(nach.y() - von.y()) > fokus->height() / 2)
                h.press(nach.y() > von.y() ? Qt::Key_Down : Qt::Key_Up);
            else
                h.press(nach.x() > von.x() ? Qt::Key_Right : Qt::Key_Left);
        }
        return QApplication::focusWidget() == ziel;
    };
    for (const QChar c : text) {
        QWidget *ziel = taste(c == QLatin1Char(' ') ? QStringLiteral("leer") : QString(c));
        if (!ziel || !hin(ziel))
            return false;
        h.press(Qt::Key_Return);
        h.release(Qt::Key_Return);
    }
    QWidget *ok = taste(QStringLiteral("ok"));
    if (!ok || !hin(ok))
        return false;
    h.press(Qt::Key_Return);
    h.release(Qt::Key_Return);
    h.waitForFrames();
    return true;
}

} // namespace tolvek::test
