#pragma once

#include "features/shared/tv_focus_scope.h"

#include <functional>

namespace tolvek {

/// The focus scope every TV screen puts around its content under an area key. It registers with
/// `TvFocusRegistry` how to enter the content (the top-most, then left-most control that the arrow keys may
/// land on) and sends an arrow-left that cannot move any further to the area's category column, else to the
/// rail. Its label (`objectName`) is "content-<area>".
class TvContentArea : public TvFocusScope
{
    Q_OBJECT
public:
    /// `onEnter` runs each time the content is entered through the registry (lists use it to load the rest
    /// of their rows).
    TvContentArea(const QString &area, QWidget *child, QWidget *parent = nullptr, std::function<void()> onEnter = {});
    ~TvContentArea() override;

    const QString &area() const { return m_area; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool enter();

    QString m_area;
    std::function<void()> m_onEnter;
};

} // namespace tolvek
