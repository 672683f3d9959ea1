/*
 * Gives the child the whole area through a layout without margins; a null child leaves it empty.
 */
#include "features/shared/vollbild.h"

#include <QVBoxLayout>

namespace tolvek {

Vollbild::Vollbild(QWidget *child, QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child)
        layout->addWidget(child);
}

} // namespace tolvek
