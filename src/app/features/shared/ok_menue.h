#pragma once

#include <QMenu>

namespace tolvek {

/// A popup menu that the remote's OK (Select) chooses in as Return does; a plain menu ignores that key.
class OkMenue : public QMenu
{
    Q_OBJECT
public:
    using QMenu::QMenu;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace tolvek
