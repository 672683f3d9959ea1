#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QVBoxLayout;

namespace tolvek {

/// Lays `dialog` see-through over the whole window it belongs to and keeps it there while the window moves or
/// changes size, so that a click beside its content reaches the dialog. The dialog deletes itself once closed.
void legeUeberFenster(QDialog *dialog);

/// The shade a dialog laid over the window paints beneath its content.
void dimmeFenster(QWidget *dialog);

/// Makes `tafel` the panel of `dialog` (both named): centred on it, at most 560 wide, on the accent's raised
/// surface with round corners. Answers the panel's column, for title, content and buttons.
QVBoxLayout *dialogTafel(QDialog *dialog, QFrame *tafel);

/// A line of plain text in a dialog, wrapped, `pixel` high.
QLabel *dialogText(const QString &text, const QString &name, int pixel, QWidget *parent);

/// A modal dialog laid over the window of the widget that asks for it, dimming what lies beneath.
class FensterDialog : public QDialog
{
public:
    FensterDialog(QWidget *anfrager, const QString &name);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace tolvek
