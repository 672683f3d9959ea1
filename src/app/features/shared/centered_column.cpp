#include "features/shared/centered_column.h"

#include <QBoxLayout>
#include <QWidget>

namespace tolvek {

QLayout *centeredColumn(QWidget *column)
{
    // The column's stretch outweighs the spacers' until it reaches its maximum width.
    auto *waagerecht = new QHBoxLayout;
    waagerecht->addStretch(1);
    waagerecht->addWidget(column, 1000);
    waagerecht->addStretch(1);
    auto *mitte = new QVBoxLayout;
    mitte->addStretch(1);
    mitte->addLayout(waagerecht);
    mitte->addStretch(1);
    return mitte;
}

} // namespace tolvek
