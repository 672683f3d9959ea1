#pragma once

#include "features/shared/antwort_dialog.h"

#include <QAbstractButton>

class QFrame;
class QHBoxLayout;
class QVBoxLayout;

namespace tolvek {

/// A dialog laid over the window of the widget that asks for it: a panel with a title, the content and the
/// actions in the middle of the dimmed window. It answers a text once; a click beside the panel, Back or Escape
/// close it without one, and so does the asking widget going away.
class TafelDialog : public AntwortDialog
{
public:
    TafelDialog(QWidget *anfrager, const QString &name, const QString &titel, int inhaltBreite);

    QVBoxLayout *inhalt() const { return m_inhalt; }
    QHBoxLayout *aktionen() const { return m_aktionen; }
    QFrame *tafel() const { return m_tafel; }

    /// Closes the dialog with `antwort`.
    void waehle(const QString &antwort);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QFrame *m_tafel;
    QVBoxLayout *m_inhalt;
    QHBoxLayout *m_aktionen;
};

/// A control of such a panel that the remote's OK presses as well as a click or Space.
class TafelKnopf : public QAbstractButton
{
public:
    using QAbstractButton::QAbstractButton;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace tolvek
