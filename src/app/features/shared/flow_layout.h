#pragma once

#include <QLayout>
#include <QList>

namespace tolvek {

/// Lays its items out in rows, each item at its size hint, wrapping to a new row where the next item would not
/// fit; `spacing` lies between the items of a row and between the rows. Each row is centred, or packed to the
/// leading edge; a right-to-left layout mirrors the order within the rows. Its height follows the width.
class FlowLayout : public QLayout
{
    Q_OBJECT
public:
    explicit FlowLayout(QWidget *parent = nullptr, int spacing = 0, bool centred = true);
    ~FlowLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;

    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    /// All items in one row.
    QSize sizeHint() const override;
    /// The widest item.
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    /// Places the items in `rect` when `apply`; answers the height they take.
    int arrange(const QRect &rect, bool apply) const;

    QList<QLayoutItem *> m_items;
    bool m_centred;
};

} // namespace tolvek
