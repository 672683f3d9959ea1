#pragma once

#include <QPointer>
#include <QSizeF>
#include <QWidget>

namespace tolvek {

/// The layout classes of the live channel screen, decided on the full screen (overscan margins included), not
/// on the room the screen is given: wide from 900 logical pixels of width; tall with preview from 600 when the
/// screen is taller than wide; any other size is narrow and has no preview pane.
enum class LiveLayout { schmal, breit, hochkant };

LiveLayout liveLayoutFuer(const QSizeF &schirm);
/// Wide and tall have the preview pane.
inline bool mitVorschau(LiveLayout layout)
{
    return layout != LiveLayout::schmal;
}
/// The largest share of the pane's height its picture may take.
double videoFractionFuer(LiveLayout layout);

/// Lays out the list column and the preview pane by a layout class: wide, the list column clamp(width / 3, 320,
/// 520) wide, a 1-pixel divider and the pane filling the rest; tall, the pane at 0.55 of the height above a
/// divider and the list; narrow, the list alone.
class LiveLayoutBox : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kListeMin = 320;
    static constexpr int kListeMax = 520;
    static constexpr double kVorschauAnteilHoch = 0.55;

    LiveLayoutBox(QWidget *liste, QWidget *vorschau, QWidget *parent = nullptr);

    LiveLayout layoutClass() const { return m_layout; }
    void setLayoutClass(LiveLayout layout);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void anordnen();

    QPointer<QWidget> m_liste;
    QPointer<QWidget> m_vorschau;
    QWidget *m_trenner;
    LiveLayout m_layout = LiveLayout::schmal;
};

} // namespace tolvek
