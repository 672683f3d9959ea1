#include "features/shared/fokus_knopf.h"

#include "core/config/app_theme.h"
#include "features/shared/after_frame.h"
#include "features/shared/focus_traversal.h"

#include <QApplication>
#include <QStyle>

namespace tolvek {

void fuelle(QPushButton *button)
{
    button->setProperty(kFilledProperty, true);
    // A button already styled takes the theme's rule for filled buttons only when it is polished again.
    button->style()->unpolish(button);
    button->style()->polish(button);
}

FokusKnopf::FokusKnopf(const QString &label, std::function<void()> onPress, QWidget *parent, Scheduler &scheduler)
    : QPushButton(label, parent), m_scheduler(scheduler)
{
    setObjectName(QStringLiteral("dialog-hauptknopf"));
    setFocusPolicy(Qt::StrongFocus);
    fuelle(this);
    connect(this, &QPushButton::clicked, this, [this] {
        if (m_onPress)
            m_onPress();
    });
    setOnPress(std::move(onPress));
}

void FokusKnopf::setOnPress(std::function<void()> onPress)
{
    m_onPress = std::move(onPress);
    setEnabled(bool(m_onPress));
}

void FokusKnopf::setStellvertreter(std::function<QWidget *()> stellvertreter)
{
    m_stellvertreter = std::move(stellvertreter);
}

void FokusKnopf::showEvent(QShowEvent *event)
{
    QPushButton::showEvent(event);
    if (m_ticking)
        return;
    m_ticking = true;
    afterFrame(this, [this] { tick(); });
}

void FokusKnopf::tick()
{
    // A hidden dialog stops asking; showing it again starts over.
    if (!isVisible()) {
        m_ticking = false;
        return;
    }
    holen();
    m_scheduler.nachMs(kRetakeMs, this, [this] { tick(); });
}

void FokusKnopf::holen()
{
    QWidget *ziel = m_stellvertreter ? (*m_stellvertreter)() : this;
    QWidget *focus = QApplication::focusWidget();
    // A dialog opened over this one holds the keys until it closes.
    if (!ziel || focus == ziel || coveredByDialogLayer(this))
        return;
    // The user may have moved to another control of the dialog; a dialog that holds the focus itself has none
    // chosen yet.
    const QWidget *dialog = nearestFocusScope(this);
    if (dialog && focus && focus != dialog && dialog->isAncestorOf(focus))
        return;
    ziel->setFocus(Qt::OtherFocusReason);
}

} // namespace tolvek
