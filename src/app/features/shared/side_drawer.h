#pragma once

#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <optional>

class QFrame;

namespace tolvek {

/// A page's side drawer in pointer mode: lies over the whole page, dims it and shows its one content widget in a
/// panel on the left edge. It opens by `oeffnen` (the toolbar's menu button) or by a swipe to the right that
/// starts within `kKante` logical pixels of the page's left edge; a click beside the panel, Back and Escape close
/// it. Taps that start a swipe still reach what lies under them.
class SideDrawer : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kBreite = 304;
    static constexpr int kKante = 60;
    /// How far a swipe must travel to the right before the drawer opens.
    static constexpr int kWischWeg = 24;

    /// Made over `page`, closed; `inhalt` fills the panel.
    SideDrawer(QWidget *inhalt, QWidget *page);
    ~SideDrawer() override;

    bool isOpen() const { return m_offen; }
    QWidget *inhalt() const { return m_inhalt; }
    QFrame *panel() const { return m_panel; }

    void oeffnen();
    void schliessen();

signals:
    void geoeffnet();
    void geschlossen();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void anordnen();

    QPointer<QWidget> m_page;
    QFrame *m_panel;
    QWidget *m_inhalt;
    bool m_offen = false;
    /// Where a possible swipe began, in the page's coordinates.
    std::optional<QPointF> m_wischStart;
};

} // namespace tolvek
