#pragma once

#include "core/utils/clock.h"
#include "features/shared/tv_tastatur.h"
#include "support/screen_harness.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <cstdlib>

namespace tolvek::test {

/// Types `text` on the open on-screen keyboard as a remote does: for each character the arrows walk to its key and
/// OK types it; a capital is typed by holding OK on its small letter (on the system clock, as long as the keyboard
/// asks); OK on the keyboard's own OK key ends it. False when a key is missing or cannot be reached.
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
        const bool gross = !ziel && c.isUpper();
        if (gross)
            ziel = taste(QString(c.toLower()));
        if (!ziel || !hin(ziel))
            return false;
        h.press(Qt::Key_Return);
        if (gross) {
            const qint64 gedrueckt = Clock::system().nowMicros();
            const auto gehalten = [gedrueckt] {
                return Clock::system().nowMicros() - gedrueckt >= (TvTastatur::kLangMs + 20) * 1000;
            };
            if (!QTest::qWaitFor(gehalten, 10'000))
                return false;
        }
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
