#pragma once

#include <QWidget>

namespace tolvek {

/// Wraps the content of a full-screen player. Phones and tablets would hide their system bars while it is on
/// screen; a desktop has none, so here it shows its child unchanged.
class Vollbild : public QWidget
{
    Q_OBJECT
public:
    explicit Vollbild(QWidget *child, QWidget *parent = nullptr);
};

} // namespace tolvek
