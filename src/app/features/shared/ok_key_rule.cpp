#include "features/shared/ok_key_rule.h"

#include "core/utils/ok_tasten.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>

namespace tolvek {

namespace {

// The focused control the key is meant for: an enabled button, or an item view with a current row (while a row is
// edited, its editor has the focus).
bool pressable(QObject *watched)
{
    if (!watched->isWidgetType() || watched != QApplication::focusWidget())
        return false;
    const auto *widget = static_cast<const QWidget *>(watched);
    if (!widget->isEnabled())
        return false;
    if (qobject_cast<const QAbstractButton *>(widget))
        return true;
    const auto *view = qobject_cast<const QAbstractItemView *>(widget);
    return view && view->currentIndex().isValid();
}

class Rule final : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride && type != QEvent::KeyRelease)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->modifiers() & ~Qt::KeypadModifier || !istAktivierTaste(logicalKeyFromQt(key->key())) ||
            !pressable(watched))
            return false;
        // The focused control claims the key before any shortcut of the window.
        event->accept();
        if (type == QEvent::KeyPress && !key->isAutoRepeat())
            press(static_cast<QWidget *>(watched));
        return true;
    }

private:
    static void press(QWidget *widget)
    {
        if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
            button->click();
            return;
        }
        auto *view = static_cast<QAbstractItemView *>(widget);
        Q_EMIT view->activated(view->currentIndex());
    }
};

} // namespace

void OkKeyRule::install()
{
    static Rule *rule = nullptr;
    if (rule || !qApp)
        return;
    rule = new Rule;
    rule->setParent(qApp);
    qApp->installEventFilter(rule);
}

} // namespace tolvek
