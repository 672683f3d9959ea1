#pragma once

#include <QLabel>

namespace tolvek {

/// The page of the support conversation until the chat screen exists: its title in the middle; Back closes it.
class SupportChatPlatzhalter : public QLabel
{
public:
    explicit SupportChatPlatzhalter(QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace tolvek
