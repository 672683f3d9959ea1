#pragma once

#include <QWidget>

#include <functional>

class QToolButton;

namespace tolvek {

/// The focus stop of a list screen's sort control: it carries the focus ring, opens the menu on OK and moves down
/// with `hinunter` (true when it moved); the menu button inside it takes no focus.
class SortKnoten final : public QWidget
{
public:
    SortKnoten(const QString &name, QToolButton *knopf, std::function<void()> oeffnen, std::function<bool()> hinunter,
               QWidget *parent);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::function<void()> m_oeffnen;
    std::function<bool()> m_hinunter;
};

} // namespace tolvek
