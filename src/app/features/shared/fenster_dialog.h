#pragma once

#include <QDialog>

namespace tolvek {

/// A modal dialog laid see-through over the whole window of the widget that asks for it: it follows the
/// window's size and place and dims what lies beneath, so that a click beside its content reaches the dialog.
/// It deletes itself once closed.
class FensterDialog : public QDialog
{
public:
    FensterDialog(QWidget *anfrager, const QString &name);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void folgeFenster();
};

} // namespace tolvek
