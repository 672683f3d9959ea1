#pragma once

#include "core/utils/scheduler.h"

#include <QPushButton>
#include <functional>
#include <optional>

namespace tolvek {

/// Gives a button the filled look of a main action: the theme's style for filled buttons, the accent as its face.
void fuelle(QPushButton *button);

/// The filled main button of a dialog ("dialog-hauptknopf"). It takes the focus after its first frame and,
/// every 150 ms while it is shown, again whenever the focus has left its dialog (its nearest focus scope, else
/// its window); a focus on another control of the dialog stays, and so does a focus in a dialog lying over it.
/// A button with a stand-in hands that focus to the stand-in instead. Without a press operation it is disabled.
class FokusKnopf : public QPushButton
{
    Q_OBJECT
public:
    static constexpr qint64 kRetakeMs = 150;

    FokusKnopf(const QString &label, std::function<void()> onPress, QWidget *parent = nullptr,
               Scheduler &scheduler = Scheduler::system());

    /// Replaces the press operation; an empty one disables the button.
    void setOnPress(std::function<void()> onPress);
    /// The control that takes the focus in this button's place (none: no control takes it), asked each time.
    void setStellvertreter(std::function<QWidget *()> stellvertreter);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void holen();
    void tick();

    Scheduler &m_scheduler;
    std::function<void()> m_onPress;
    std::optional<std::function<QWidget *()>> m_stellvertreter;
    bool m_ticking = false;
};

} // namespace tolvek
