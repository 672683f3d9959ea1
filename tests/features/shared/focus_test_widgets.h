#pragma once

#include "features/shared/focus_node.h"

#include <QApplication>
#include <QKeyEvent>
#include <QListView>
#include <QPushButton>
#include <QStandardItemModel>

namespace tolvek::test {

/// A button with a label at a fixed place inside `parent`.
inline QPushButton *addButton(QWidget *parent, const QString &name, const QRect &geometry)
{
    auto *button = new QPushButton(name, parent);
    button->setObjectName(name);
    button->setGeometry(geometry);
    return button;
}

/// A list whose rows are named by `keys` through the row-key role.
inline void fillRows(QStandardItemModel *model, const QStringList &keys)
{
    model->clear();
    for (const QString &key : keys) {
        auto *item = new QStandardItem(key);
        item->setData(key, kRowKeyRole);
        model->appendRow(item);
    }
}

/// A container that notes every key press that reaches it and passes it on.
class KeyRecorder : public QWidget
{
public:
    using QWidget::QWidget;
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        keys.append(event->key());
        event->ignore();
    }
};

} // namespace tolvek::test
