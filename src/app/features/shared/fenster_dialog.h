#pragma once

#include <QDialog>

namespace tolvek {

/// Lays `dialog` see-through over the whole window it belongs to and keeps it there while the window moves or
/// changes size, so that a click beside its content reaches the dialog. The dialog deletes itself once closed.
void legeUeberFenster(QDialog *dialog);

/// The shade a dialog laid over the window paints beneath its content.
void dimmeFenster(QWidget *dialog);

/// A modal dialog laid over the window of the widget that asks for it, dimming what lies beneath.
class FensterDialog : public QDialog
{
public:
    FensterDialog(QWidget *anfrager, const QString &name);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace tolvek
