#pragma once

#include "core/models/vod_category.h"
#include "features/settings/zeilen_liste.h"

#include <QAbstractListModel>
#include <QSet>
#include <QStringList>

namespace tolvek {

/// The working list of the category order screen: the categories in the order shown and the ids hidden.
class CategoryVisibilityModel : public QAbstractListModel
{
    Q_OBJECT
public:
    static constexpr int kHiddenRole = Qt::UserRole + 1;
    static constexpr int kCountRole = Qt::UserRole + 2;
    /// The drag's payload: the row and the view it left.
    static inline const QString kMimeType = QStringLiteral("application/x-tolvek-category-row");

    using QAbstractListModel::QAbstractListModel;

    void setCategories(QList<VodCategory> categories);
    void setHidden(QSet<QString> hidden);
    /// Takes the row out at `from` and puts it in at `to` (both places in the list as it is before and after).
    void move(int from, int to);
    QStringList ids() const;
    const QList<VodCategory> &categories() const { return m_categories; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }

private:
    QList<VodCategory> m_categories;
    QSet<QString> m_hidden;
};

/// The reorderable list of the category order screen. Inside the current row the focus stops on the tick and
/// on the four move buttons (left and right step between the enabled ones, OK presses); the handle at the end
/// starts a drag for the pointer.
class CategoryVisibilityList : public ZeilenListe
{
    Q_OBJECT
public:
    static constexpr int kRowHeight = 64;

    /// The places of a row that the focus or the pointer reach.
    enum Stop { tick, toTop, up, down, toBottom, handle };

    explicit CategoryVisibilityList(QWidget *parent = nullptr);

    /// Where `stop` lies in a row drawn in `row`.
    static QRect stopRect(const QRect &row, int stop);
    /// The tooltip of a move button; empty for the other stops.
    static QString tooltip(int stop);
    /// Whether `stop` can be used on row `row` of a list of `count` rows.
    static bool stopEnabled(int stop, int row, int count);

    /// The focus stop inside the current row.
    int stop() const { return m_stop; }
    /// Where a row dragged from `from` lands when dropped at `pos` (viewport coordinates): its place in the list
    /// after it was taken out.
    int dropTarget(QPoint pos, int from) const;
    /// What a drag of `index` carries: its row, marked as leaving this view.
    QMimeData *dragData(const QModelIndex &index) const;
    /// Keeps the stop on an enabled one of the current row (after a move): the nearest, to the right on a tie.
    void fitStop();

Q_SIGNALS:
    /// A stop of a row was pressed (by OK or a click).
    void pressed(int row, int stop);
    /// A row was dragged from `from` and dropped so that it belongs at `to`.
    void dropped(int from, int to);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    /// The stop under `pos` (viewport coordinates) of the row there, or -1.
    int stopAt(QPoint pos, QModelIndex *row = nullptr) const;
    bool ownDrop(const QMimeData *data) const;

    int m_stop = tick;
    bool m_pressOnHandle = false;
    int m_pressedStop = -1;
};

} // namespace tolvek
