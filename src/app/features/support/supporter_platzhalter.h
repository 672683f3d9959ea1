#pragma once

#include <QLabel>

namespace tolvek {

/// The page of the supporter mode until its sign-in exists: its title in the middle; Back closes it.
class SupporterPlatzhalter : public QLabel
{
public:
    explicit SupporterPlatzhalter(QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace tolvek
