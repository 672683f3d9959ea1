#pragma once

#include "features/live/epg_guide_layout.h"

#include <QAbstractScrollArea>
#include <QCoro/QCoroTask>
#include <QFont>
#include <QList>
#include <QPixmap>
#include <QStringList>

#include <optional>
#include <vector>

namespace tolvek {

class Clock;
class EpgRepository;
class PlakatAbruf;

/// The programme guide's grid, painted without a widget per programme: the channel names at the leading edge
/// (mirrored with the whole grid under a right-to-left layout), which follow the rows but do not scroll sideways, the
/// hours along the top, which follow the time axis, the rows of programme blocks and the red line of the time the guide
/// was opened. Each row asks the store for its channel's guide once it comes into view. The grid is one focus stop: the
/// arrow keys move a cursor among the blocks by their places on the screen, the view following it, and OK or a click
/// opens the block; the channel names and the hours take no focus. Up and down pass over channels without a guide. A
/// row the keys went to whose guide has not arrived yet is shown, and until its blocks come the cursor waits on the
/// nearest block the view shows that has arrived, or, where the view shows none, its ring stands on that row.
class EpgGuideGrid : public QAbstractScrollArea
{
    Q_OBJECT
public:
    /// A block of the guide: its row and its place in the row.
    struct Cell
    {
        int row = 0;
        int index = 0;
        bool operator==(const Cell &) const = default;
    };

    EpgGuideGrid(QList<LiveChannel> channels, EpgGuideWindow window, EpgRepository &epg, const Clock &clock,
                 QWidget *parent = nullptr);
    ~EpgGuideGrid() override;

    const EpgGuideWindow &window() const { return m_window; }
    /// Where the red line stands: the time of creation on the time axis.
    int nowOffset() const { return m_nowOffset; }

    /// The blocks of a row; none while its guide has not arrived (or was not asked for).
    const std::optional<QList<EpgBlock>> &blocks(int row) const { return m_rows.at(size_t(row)).blocks; }
    std::optional<Cell> cursor() const { return m_cursor; }
    /// Puts the cursor on a block and brings it into view.
    void setCursor(Cell cell);
    /// Where the cursor first stands: on the programme that runs now in `row`, however soon other rows answer; until
    /// its guide has arrived the cursor waits on the nearest block that has. Without one it is the first programme
    /// in view.
    void setStartRow(int row) { m_startRow = row; }

    /// Where a block lies in the viewport's coordinates.
    QRect blockRect(Cell cell) const;
    /// The row in the middle of the view.
    int centreRow() const;
    /// The room of the programme rows inside the viewport (right of the names, below the hours).
    QRect rowsArea() const;

    /// An hour's label as the header shows it, in the viewport's coordinates.
    struct HourLabel
    {
        QString text;
        /// The box of its text.
        QRect rect;
        /// Where the hour's tick stands.
        int tick = 0;
    };
    /// The labels of the hours the header shows, each whole: just after its tick; the first one, whose tick has
    /// scrolled under the names, just after the names, and left out where it would no longer fit before the next.
    QList<HourLabel> hourLabels();

signals:
    /// A block was chosen with OK or a click.
    void opened(int row, const tolvek::EpgEntry &entry);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    /// A block's texts as its whole width shows them.
    struct BlockTexts
    {
        QString title;
        QString time;
    };
    struct Row
    {
        bool asked = false;
        std::optional<QList<EpgBlock>> blocks;
        /// Laid out once when first painted, not in every frame.
        std::optional<QStringList> nameLines;
        /// One per block, made when the block is first painted.
        std::vector<std::optional<BlockTexts>> texts;
    };
    /// What every frame paints with, made once per font and language.
    struct PaintCache
    {
        QFont header, name, title, time;
        QList<EpgGuideWindow::Label> labels;
        QString loading, noGuide;
        /// The symbol of a channel without a logo, in the colour it was made in.
        QPixmap noLogo;
        QColor noLogoColour;
    };
    struct Colours;

    void updateScrollBars();
    void askVisibleRows();
    QCoro::Task<> load(int row);
    void placeCursorIfNone();
    bool moveCursor(int key);
    /// Moves the cursor to `row`, or on in `direction` past channels without a guide, onto the block nearest to the
    /// cursor's time; where that row's guide has not arrived, the cursor waits. False when no row is left that way.
    bool moveToRow(int row, int direction);
    /// The first row from `row` on in `direction` that is not known to be without programmes: one with blocks, or
    /// one whose guide has not arrived; -1 past the end.
    int candidateRow(int row, int direction) const;
    /// The row the keys went to while it shows no programme (still loading, or a view of channels without any guide),
    /// and the way they went.
    struct Waiting
    {
        int row = 0;
        int direction = 1;
    };
    /// Keeps the keys' place while its blocks have not arrived, the cursor on the nearest block that has among the
    /// rows the view shows whole, without moving the view; with none there the ring stands on the waiting row.
    void waitNear(Waiting waiting);
    /// Where the ring stands in the viewport: on the cursor's block, else on the row the keys wait on.
    std::optional<QRect> ringPlace() const;
    /// The box a row shows while it has no programme, laid out from the leading edge.
    QRectF waitingBox(int row) const;
    int nearestBlock(const QList<EpgBlock> &blocks, int x) const;
    void ensureRowVisible(int row);
    /// A row's strip across the viewport, names included.
    QRect rowStrip(int row) const;
    void ensureVisible(Cell cell);
    /// Scrolls the time axis, not the rows, to a block the view shows too little of.
    void followSideways(Cell cell);
    std::optional<Cell> cellAt(QPoint point) const;
    /// Where a rectangle laid out from the leading edge stands in the viewport: mirrored right to left.
    QRectF visual(const QRectF &logical) const;
    const PaintCache &paintCache();
    /// The symbol of a channel without a logo in `colour`, made again only when the colour changes.
    const QPixmap &noLogo(const QColor &colour);
    void paintNames(QPainter &painter, int firstRow, int lastRow, const Colours &c, const PaintCache &cache);
    void paintHeader(QPainter &painter, const Colours &c, const PaintCache &cache);
    void paintRow(QPainter &painter, int row, const Colours &c, const PaintCache &cache);

    QList<LiveChannel> m_channels;
    EpgGuideWindow m_window;
    EpgRepository *m_epg;
    const Clock *m_clock;
    int m_nowOffset;
    std::vector<Row> m_rows;
    /// The rows that were asked for, in the order they were.
    std::vector<int> m_held;
    std::optional<Cell> m_cursor;
    /// The keys go on from here, and the cursor goes here once its programmes arrive.
    std::optional<Waiting> m_waiting;
    std::optional<int> m_startRow;
    /// The place on the time axis that up and down keep while they pass rows without blocks.
    int m_anchor = 0;
    /// The cursor's ring shows on a television, and with a mouse once the keys are used.
    bool m_cursorShown = false;
    PlakatAbruf *m_logos;
    std::optional<PaintCache> m_paint;
};

} // namespace tolvek
