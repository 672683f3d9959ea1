#pragma once

#include <QWidget>

namespace tolvek {

/// Insets its one child by the overscan margins of the picture border (percent of the width and height),
/// so that the whole interface stays inside the visible area of a television.
class BildRahmen : public QWidget
{
    Q_OBJECT
public:
    explicit BildRahmen(QWidget *child, QWidget *parent = nullptr);

    /// Margins in percent of the size; 0 to 10 each.
    void setRand(double links, double oben, double rechts, double unten);
    QWidget *child() const { return m_child; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void anordnen();

    QWidget *m_child;
    double m_links = 0, m_oben = 0, m_rechts = 0, m_unten = 0;
};

} // namespace tolvek
