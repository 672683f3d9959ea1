#pragma once

#include "core/config/bild_rand_info.h"

#include <QLayout>
#include <QPointer>

namespace tolvek {

/// Lets a full-screen widget, such as a video, cover the whole panel including the black band of the picture
/// border: when the slot it is given is exactly the frame's inner area (within half a pixel), its widget gets
/// the slot grown by the frame's insets. Anywhere else, without insets or outside any frame it is a plain
/// pass-through. The widget's parent must span the panel (as the pages in `BildRahmen` do), since Qt clips a
/// widget to its parent; where it does not, the layout passes through as well. Presses in the band never
/// reach the widget: the frame takes them.
class RandFrei : public QLayout
{
    Q_OBJECT
public:
    explicit RandFrei(QWidget *child, QWidget *parent = nullptr);
    ~RandFrei() override;

    /// Whether the last layout handed the widget the whole panel.
    bool fuelltRahmen() const { return m_fuellt; }

    void addItem(QLayoutItem *item) override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    int count() const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    QSize maximumSize() const override;
    Qt::Orientations expandingDirections() const override;
    void setGeometry(const QRect &slot) override;

private:
    void quelleVerfolgen();

    QLayoutItem *m_item = nullptr;
    QPointer<const Observable<BildRandInfo>> m_quelle;
    QMetaObject::Connection m_verbindung;
    bool m_fuellt = false;
};

} // namespace tolvek
