#pragma once

#include <QWidget>

namespace tolvek {

/// A wrapper around a screen (or its upper part) that sends an arrow-up which cannot move any further to the
/// area's search field and from there to its toolbar, as registered with `TvFocusRegistry`. It never takes
/// the focus itself.
class TvReachTopBar : public QWidget
{
    Q_OBJECT
public:
    TvReachTopBar(const QString &area, QWidget *child, QWidget *parent = nullptr);

    const QString &area() const { return m_area; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString m_area;
};

} // namespace tolvek
