#pragma once

#include <QLabel>

namespace tolvek {

/// The home shell with its rail and areas. Plain default until the shell exists: the product name.
class HomeShell : public QLabel
{
    Q_OBJECT
public:
    explicit HomeShell(QWidget *parent = nullptr);
};

} // namespace tolvek
