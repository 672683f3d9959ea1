#include "features/live/epg_guide_grid.h"

#include "core/config/app_settings.h"
#include "core/config/app_theme.h"
#include "core/epg/epg_repository.h"
#include "core/profiles/profile_manager.h"
#include "core/utils/clock.h"
#include "core/utils/detached_task.h"
#include "core/utils/ok_tasten.h"
#include "features/live/programm_zeilen.h"
#include "features/shared/focus_ring.h"
#include "features/shared/focus_traversal.h"
#include "features/shared/material_symbol.h"
#include "features/shared/plakat_bild.h"
#include "features/shared/text_label.h"
#include "features/shared/visual_rect.h"
#include "l10n/app_localizations.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollBar>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <tuple>

namespace tolvek {

namespace {

using W = EpgGuideWindow;

// Left edge of the time axis in the viewport: the names column and its divider.
constexpr int kAxisLeft = W::kNamesWidth + 1;
constexpr int kBlockInset = 3;
constexpr qreal kRadius = 6;
constexpr int kGridLogo = 30;
constexpr int kGridLogoDecode = 64;
constexpr int kNoLogoSize = 20;
// Pages of rows above and below the view whose blocks stay laid out.
constexpr int kKeptPages = 3;
// How much of a block the view must show before the cursor on it scrolls nothing sideways.
constexpr int kEnoughSeen = 120;
// An hour's label stands this far after its tick; two labels keep at least twice this between them.
constexpr int kLabelGap = 4;
constexpr int kLabelTop = 6;

QColor mix(const QColor &top, const QColor &below, qreal share)
{
    return QColor::fromRgbF(float(top.redF() * share + below.redF() * (1 - share)),
                            float(top.greenF() * share + below.greenF() * (1 - share)),
                            float(top.blueF() * share + below.blueF() * (1 - share)));
}

} // namespace

struct EpgGuideGrid::Colours
{
    QColor background, surfaceHigh, current, text, outline, divider, mark;

    static Colours now()
    {
        const AppAccent accent = AppAccent::byName(ProfileManager::instance().effectiveAccent());
        QColor outline = AppAccent::textColor();
        outline.setAlphaF(0.62f);
        QColor divider = AppAccent::textColor();
        divider.setAlphaF(0.14f);
        return {accent.background(),
                accent.surfaceHigh(),
                mix(accent.primary(), accent.surface(), 0.38),
                AppAccent::textColor(),
                outline,
                divider,
                AppAccent::errorColor()};
    }
};

namespace {

QFont sized(const QFont &base, TextStyle style, QFont::Weight weight = QFont::Normal)
{
    QFont font = textFont(style, base);
    font.setWeight(weight);
    return font;
}

// `text` broken into at most `lines` lines of `width`, the last one cut with an ellipsis.
QStringList wrapped(const QFont &font, const QString &text, qreal width, int lines)
{
    const QFontMetricsF metrics(font);
    QTextLayout layout(text, font);
    layout.beginLayout();
    QStringList shown;
    while (shown.size() < lines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        if (shown.size() == lines - 1) {
            shown << metrics.elidedText(text.mid(line.textStart()), Qt::ElideRight, width);
            break;
        }
        shown << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return shown;
}

} // namespace

EpgGuideGrid::EpgGuideGrid(QList<LiveChannel> channels, EpgGuideWindow window, EpgRepository &epg, const Clock &clock,
                           QWidget *parent)
    : QAbstractScrollArea(parent), m_channels(std::move(channels)), m_window(std::move(window)), m_epg(&epg),
      m_clock(&clock), m_nowOffset(m_window.offsetFor(clock.now())), m_rows(size_t(m_channels.size())),
      m_logos(new PlakatAbruf(this))
{
    setObjectName(QStringLiteral("epg-grid"));
    setFocusPolicy(Qt::StrongFocus);
    m_cursorShown = AppSettings::instance().tvMode;
    setFrameShape(QFrame::NoFrame);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    connect(m_logos, &PlakatAbruf::geaendert, viewport(), qOverload<>(&QWidget::update));
    updateScrollBars();
}

EpgGuideGrid::~EpgGuideGrid() = default;

QRect EpgGuideGrid::rowsArea() const
{
    const QRect all = viewport()->rect();
    return QRect(kAxisLeft, W::kHeaderHeight, std::max(0, all.width() - kAxisLeft),
                 std::max(0, all.height() - W::kHeaderHeight));
}

int EpgGuideGrid::centreRow() const
{
    if (m_channels.isEmpty())
        return 0;
    return std::min(int(m_channels.size()) - 1,
                    (verticalScrollBar()->value() + rowsArea().height() / 2) / W::kRowHeight);
}

void EpgGuideGrid::updateScrollBars()
{
    const QRect area = rowsArea();
    horizontalScrollBar()->setRange(0, std::max(0, W::kWidth - area.width()));
    horizontalScrollBar()->setPageStep(std::max(1, area.width()));
    horizontalScrollBar()->setSingleStep(W::kHourWidth / 4);
    verticalScrollBar()->setRange(0, std::max(0, int(m_channels.size()) * W::kRowHeight - area.height()));
    verticalScrollBar()->setPageStep(std::max(1, area.height()));
    verticalScrollBar()->setSingleStep(W::kRowHeight);
}

void EpgGuideGrid::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
    askVisibleRows();
}

void EpgGuideGrid::scrollContentsBy(int, int)
{
    askVisibleRows();
    viewport()->update();
}

void EpgGuideGrid::showEvent(QShowEvent *event)
{
    QAbstractScrollArea::showEvent(event);
    askVisibleRows();
}

void EpgGuideGrid::askVisibleRows()
{
    if (!isVisible() || m_channels.isEmpty())
        return;
    const int top = verticalScrollBar()->value();
    const int page = std::max(1, rowsArea().height() / W::kRowHeight + 1);
    const int first = std::max(0, top / W::kRowHeight);
    const int last = std::min(int(m_channels.size()) - 1, (top + rowsArea().height()) / W::kRowHeight);
    for (int row = first; row <= last; ++row) {
        Row &r = m_rows[size_t(row)];
        if (r.asked)
            continue;
        r.asked = true;
        m_held.push_back(row);
        // What the store holds fresh is laid out at once, so that scrolling back shows no placeholder.
        if (const std::optional<QList<EpgEntry>> fresh = m_epg->bereitsDa(m_channels.at(row).streamId()))
            r.blocks = layoutGuideRow(*fresh, m_window);
        else
            startDetached(load(row));
    }
    // Rows far out of view let go of their blocks; the store still has their guides.
    const int keepFrom = first - kKeptPages * page;
    const int keepTo = last + kKeptPages * page;
    std::erase_if(m_held, [&](int row) {
        if ((row >= keepFrom && row <= keepTo) || (m_cursor && m_cursor->row == row))
            return false;
        m_rows[size_t(row)] = Row{};
        return true;
    });
}

QCoro::Task<> EpgGuideGrid::load(int row)
{
    QPointer<EpgGuideGrid> self(this);
    const QList<EpgEntry> entries = co_await m_epg->get(m_channels.at(row).streamId());
    if (!self || !m_rows[size_t(row)].asked)
        co_return;
    const QList<EpgBlock> &blocks = *(m_rows[size_t(row)].blocks = layoutGuideRow(entries, m_window));
    m_rows[size_t(row)].texts.clear();
    viewport()->update(rowStrip(row));
    if (m_waiting && m_waiting->row == row) {
        const int direction = m_waiting->direction;
        if (!blocks.isEmpty()) {
            // The cursor that waited goes to the programme at its time in the row the keys went to.
            m_waiting.reset();
            setCursor({row, nearestBlock(blocks, m_anchor)});
        } else if (const int next = candidateRow(row + direction, direction); next >= 0 && m_rows[size_t(next)].asked) {
            // The row has no guide after all: the move goes on past it, as far as the rows the view asked for.
            moveToRow(next, direction);
        }
    } else if (m_waiting && !blocks.isEmpty()) {
        waitNear(*m_waiting);
    } else if (hasFocus()) {
        placeCursorIfNone();
    }
}

QRect EpgGuideGrid::rowStrip(int row) const
{
    return QRect(0, W::kHeaderHeight + row * W::kRowHeight - verticalScrollBar()->value(), viewport()->width(),
                 W::kRowHeight);
}

QRectF EpgGuideGrid::visual(const QRectF &logical) const
{
    return visualRect(layoutDirection(), QRectF(viewport()->rect()), logical);
}

QRect EpgGuideGrid::blockRect(Cell cell) const
{
    const int y = W::kHeaderHeight + cell.row * W::kRowHeight - verticalScrollBar()->value();
    const EpgBlock &block = m_rows.at(size_t(cell.row)).blocks->at(cell.index);
    return visual(QRectF(kAxisLeft + block.x - horizontalScrollBar()->value(), y, block.width, W::kRowHeight)).toRect();
}

std::optional<EpgGuideGrid::Cell> EpgGuideGrid::cellAt(QPoint point) const
{
    // Laid out from the leading edge: a point on a right-to-left screen is looked up at its mirror image.
    const QPoint pos =
        layoutDirection() == Qt::RightToLeft ? QPoint(viewport()->width() - 1 - point.x(), point.y()) : point;
    if (!rowsArea().contains(pos))
        return std::nullopt;
    const int row = (pos.y() - W::kHeaderHeight + verticalScrollBar()->value()) / W::kRowHeight;
    if (row < 0 || row >= int(m_rows.size()) || !m_rows[size_t(row)].blocks)
        return std::nullopt;
    const int x = pos.x() - kAxisLeft + horizontalScrollBar()->value();
    const QList<EpgBlock> &blocks = *m_rows[size_t(row)].blocks;
    for (int i = 0; i < blocks.size(); ++i) {
        if (x >= blocks[i].x && x < blocks[i].x + blocks[i].width)
            return Cell{row, i};
    }
    return std::nullopt;
}

void EpgGuideGrid::setCursor(Cell cell)
{
    if (cell.row < 0 || cell.row >= int(m_rows.size()))
        return;
    const std::optional<QList<EpgBlock>> &blocks = m_rows[size_t(cell.row)].blocks;
    if (!blocks || cell.index < 0 || cell.index >= blocks->size())
        return;
    // Only the places the cursor leaves and takes are painted again, unless the view moves.
    const std::optional<QRect> before = m_cursor ? std::optional(blockRect(*m_cursor)) : std::nullopt;
    m_cursor = cell;
    ensureVisible(cell);
    if (before)
        viewport()->update(before->adjusted(-2, -2, 2, 2));
    viewport()->update(blockRect(cell).adjusted(-2, -2, 2, 2));
}

void EpgGuideGrid::ensureRowVisible(int row)
{
    QScrollBar *v = verticalScrollBar();
    const int top = row * W::kRowHeight;
    if (top < v->value())
        v->setValue(top);
    else if (top + W::kRowHeight > v->value() + rowsArea().height())
        v->setValue(top + W::kRowHeight - rowsArea().height());
}

void EpgGuideGrid::ensureVisible(Cell cell)
{
    ensureRowVisible(cell.row);
    followSideways(cell);
}

void EpgGuideGrid::followSideways(Cell cell)
{
    const EpgBlock &block = m_rows.at(size_t(cell.row)).blocks->at(cell.index);
    const QRect area = rowsArea();
    // Sideways the view moves only for a block it shows too little of, and then so that its start shows where
    // the block fits.
    QScrollBar *h = horizontalScrollBar();
    const int right = std::min(block.x + block.width, W::kWidth);
    const int seen = std::min(right, h->value() + area.width()) - std::max(block.x, h->value());
    if (seen >= std::min(right - block.x, kEnoughSeen))
        return;
    if (block.x < h->value())
        h->setValue(std::max(block.x, right - area.width()));
    else
        h->setValue(std::min(block.x, right - area.width()));
}

void EpgGuideGrid::placeCursorIfNone()
{
    if (m_cursor || m_waiting || m_channels.isEmpty())
        return;
    if (m_startRow && *m_startRow >= 0 && *m_startRow < int(m_rows.size())) {
        m_anchor = m_nowOffset;
        moveToRow(*m_startRow, 1);
        return;
    }
    const QRect area = rowsArea();
    const int left = horizontalScrollBar()->value();
    const int first = verticalScrollBar()->value() / W::kRowHeight;
    const int last = std::min(int(m_rows.size()) - 1, (verticalScrollBar()->value() + area.height()) / W::kRowHeight);
    // The programme under the red line when it is in view, else the first one the view shows.
    m_anchor = m_nowOffset >= left && m_nowOffset < left + area.width() ? m_nowOffset : left;
    bool waiting = false;
    for (int row = first; row <= last; ++row) {
        const std::optional<QList<EpgBlock>> &blocks = m_rows[size_t(row)].blocks;
        waiting = waiting || !blocks;
        if (!blocks || blocks->isEmpty())
            continue;
        int best = -1;
        for (int i = 0; i < blocks->size() && best < 0; ++i) {
            if (blocks->at(i).x + blocks->at(i).width > m_anchor)
                best = i;
        }
        setCursor({row, best < 0 ? int(blocks->size()) - 1 : best});
        return;
    }
    // A view of channels without any guide gives the cursor nothing to stand on: the keys go on from its first row.
    if (!waiting && first <= last)
        m_waiting = Waiting{first, 1};
}

int EpgGuideGrid::nearestBlock(const QList<EpgBlock> &blocks, int x) const
{
    int best = 0;
    int bestDistance = std::numeric_limits<int>::max();
    for (int i = 0; i < blocks.size(); ++i) {
        const EpgBlock &b = blocks.at(i);
        const int distance = x < b.x ? b.x - x : x >= b.x + b.width ? x - (b.x + b.width) + 1 : 0;
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

bool EpgGuideGrid::moveToRow(int row, int direction)
{
    row = candidateRow(row, direction);
    if (row < 0)
        return false;
    // Brought into view first, so that the row is asked for and what the store holds is laid out.
    ensureRowVisible(row);
    const std::optional<QList<EpgBlock>> &blocks = m_rows[size_t(row)].blocks;
    if (blocks && !blocks->isEmpty()) {
        m_waiting.reset();
        setCursor({row, nearestBlock(*blocks, m_anchor)});
    } else {
        waitNear({row, direction});
    }
    return true;
}

int EpgGuideGrid::candidateRow(int row, int direction) const
{
    for (; row >= 0 && row < int(m_rows.size()); row += direction) {
        const Row &r = m_rows[size_t(row)];
        if (r.blocks) {
            if (!r.blocks->isEmpty())
                return row;
            continue;
        }
        if (r.asked)
            return row;
        // A row out of view whose guide the store holds fresh need not be brought into view to be known.
        const std::optional<QList<EpgEntry>> fresh = m_epg->bereitsDa(m_channels.at(row).streamId());
        if (!fresh || !layoutGuideRow(*fresh, m_window).isEmpty())
            return row;
    }
    return -1;
}

void EpgGuideGrid::waitNear(Waiting waiting)
{
    const std::optional<QRect> before = ringPlace();
    m_waiting = waiting;
    const int row = waiting.row;
    // Only a programme the view shows whole can hold the ring: the nearer first, then the one the cursor already
    // stands on. Without one the ring stands on the row the keys went to until its programmes come.
    const int top = verticalScrollBar()->value();
    const int firstShown = (top + W::kRowHeight - 1) / W::kRowHeight;
    const int lastShown = (top + rowsArea().height()) / W::kRowHeight - 1;
    std::optional<std::tuple<int, bool, int>> best;
    for (const int r : m_held) {
        const std::optional<QList<EpgBlock>> &blocks = m_rows[size_t(r)].blocks;
        if (!blocks || blocks->isEmpty() || r < firstShown || r > lastShown)
            continue;
        const auto rank = std::tuple(std::abs(r - row), !(m_cursor && m_cursor->row == r), r);
        if (!best || rank < *best)
            best = rank;
    }
    if (!best)
        m_cursor.reset();
    else if (!m_cursor || m_cursor->row != std::get<2>(*best)) {
        const int r = std::get<2>(*best);
        m_cursor = Cell{r, nearestBlock(*m_rows[size_t(r)].blocks, m_anchor)};
        followSideways(*m_cursor);
    }
    const std::optional<QRect> after = ringPlace();
    if (before == after)
        return;
    if (before)
        viewport()->update(before->adjusted(-2, -2, 2, 2));
    if (after)
        viewport()->update(after->adjusted(-2, -2, 2, 2));
}

std::optional<QRect> EpgGuideGrid::ringPlace() const
{
    if (m_cursor)
        return blockRect(*m_cursor);
    if (m_waiting)
        return visual(waitingBox(m_waiting->row)).toAlignedRect();
    return std::nullopt;
}

QRectF EpgGuideGrid::waitingBox(int row) const
{
    const QRect area = rowsArea();
    return QRectF(area.left(), W::kHeaderHeight + row * W::kRowHeight - verticalScrollBar()->value(), area.width(),
                  W::kRowHeight)
        .adjusted(6, 6, -6, -6);
}

bool EpgGuideGrid::moveCursor(int key)
{
    if (!m_cursor && !m_waiting)
        return false;
    // The keys go on from the row they went to while the cursor waits for its blocks.
    const int from = m_waiting ? m_waiting->row : m_cursor->row;
    if (!m_waiting) {
        // Up and down keep the time the cursor stands at: the start of its block, or the left edge of the view
        // where the block began before it.
        const EpgBlock &at = m_rows[size_t(m_cursor->row)].blocks->at(m_cursor->index);
        m_anchor = std::clamp(horizontalScrollBar()->value(), at.x, at.x + at.width - 1);
    }
    const int rows = int(m_rows.size());
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right: {
        if (m_cursor) {
            // Time runs toward the trailing edge: to the left under a right-to-left layout.
            const bool back = (key == Qt::Key_Left) != (layoutDirection() == Qt::RightToLeft);
            const int next = m_cursor->index + (back ? -1 : 1);
            if (next >= 0 && next < m_rows[size_t(m_cursor->row)].blocks->size()) {
                m_waiting.reset();
                setCursor({m_cursor->row, next});
            }
        }
        return true; // the names column and the end of the axis take no focus
    }
    case Qt::Key_Up:
        // Above the first row with a guide lies the search button.
        return moveToRow(from - 1, -1);
    case Qt::Key_Down:
        moveToRow(from + 1, 1);
        return true;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        // The view turns a page and the cursor goes with it, keeping its place on the screen.
        const int page = std::max(1, rowsArea().height() / W::kRowHeight);
        const int direction = key == Qt::Key_PageUp ? -1 : 1;
        const int target = std::clamp(from + direction * page, 0, rows - 1);
        QScrollBar *v = verticalScrollBar();
        v->setValue(v->value() + (target - from) * W::kRowHeight);
        // Channels without a guide up to the end of the list: the last one with a guide before it.
        if (!moveToRow(target, direction))
            moveToRow(target, -direction);
        return true;
    }
    default:
        return false;
    }
}

void EpgGuideGrid::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const bool moves = directionOfKey(key) || key == Qt::Key_PageUp || key == Qt::Key_PageDown;
    if (!m_cursorShown && (istOkTaste(key) || moves)) {
        m_cursorShown = true;
        viewport()->update();
    }
    if (istOkTaste(key)) {
        if (m_cursor)
            emit opened(m_cursor->row, m_rows[size_t(m_cursor->row)].blocks->at(m_cursor->index).entry);
        event->accept();
        return;
    }
    if (moves) {
        placeCursorIfNone();
        event->setAccepted(moveCursor(key));
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void EpgGuideGrid::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    if (const std::optional<Cell> cell = cellAt(event->position().toPoint())) {
        m_cursor = cell;
        m_waiting.reset();
        viewport()->update();
        emit opened(cell->row, m_rows[size_t(cell->row)].blocks->at(cell->index).entry);
    }
    event->accept();
}

void EpgGuideGrid::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    placeCursorIfNone();
    viewport()->update();
}

void EpgGuideGrid::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

void EpgGuideGrid::changeEvent(QEvent *event)
{
    // Texts laid out for one font or language are laid out again for the other.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::LanguageChange) {
        m_paint.reset();
        for (Row &row : m_rows) {
            row.nameLines.reset();
            row.texts.clear();
        }
    }
    QAbstractScrollArea::changeEvent(event);
}

const EpgGuideGrid::PaintCache &EpgGuideGrid::paintCache()
{
    if (!m_paint) {
        const L t = L::of(this);
        m_paint = PaintCache{sized(font(), TextStyle::caption),
                             sized(font(), TextStyle::body),
                             sized(font(), TextStyle::body, QFont::DemiBold),
                             sized(font(), TextStyle::caption),
                             m_window.headerLabels(t.localeName()),
                             t.liveLoadingShort(),
                             t.liveNoEpg(),
                             QPixmap(),
                             QColor()};
    }
    return *m_paint;
}

const QPixmap &EpgGuideGrid::noLogo(const QColor &colour)
{
    PaintCache &cache = *m_paint;
    if (cache.noLogo.isNull() || cache.noLogoColour != colour ||
        cache.noLogo.devicePixelRatio() != devicePixelRatioF()) {
        cache.noLogo = materialPixmap(MaterialSymbol::liveTv, kNoLogoSize, colour, devicePixelRatioF());
        cache.noLogoColour = colour;
    }
    return cache.noLogo;
}

void EpgGuideGrid::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    const Colours c = Colours::now();
    const PaintCache &cache = paintCache();
    // Only what needs painting: a cursor move or an arrived row repaints its own strip. The grid is laid out from
    // the leading edge and mirrored where it is drawn, so the exposed part is looked at the same way.
    painter.fillRect(event->rect(), c.background);
    const QRect exposed = visual(event->rect()).toRect();

    const QRect area = rowsArea();
    const int top = verticalScrollBar()->value();
    const int firstRow = std::max(top / W::kRowHeight, (exposed.top() - W::kHeaderHeight + top) / W::kRowHeight);
    const int lastRow = std::min({int(m_rows.size()) - 1, (top + area.height()) / W::kRowHeight,
                                  (exposed.bottom() - W::kHeaderHeight + top) / W::kRowHeight});

    if (exposed.right() >= area.left()) {
        painter.save();
        painter.setClipRect(visual(area & exposed));
        for (int row = firstRow; row <= lastRow; ++row)
            paintRow(painter, row, c, cache);
        painter.restore();
    }
    if (exposed.top() < W::kHeaderHeight)
        paintHeader(painter, c, cache);
    if (exposed.left() < W::kNamesWidth)
        paintNames(painter, firstRow, lastRow, c, cache);

    // The line of the time the guide was opened, over the hours and the rows.
    const int x = kAxisLeft + m_nowOffset - horizontalScrollBar()->value();
    if (x >= kAxisLeft - 1 && x < viewport()->width()) {
        painter.setClipRect(visual(QRect(kAxisLeft, 0, area.width(), viewport()->height())));
        painter.fillRect(visual(QRect(x - 1, 0, 2, W::kHeaderHeight + (lastRow + 1) * W::kRowHeight - top)), c.mark);
        painter.setClipping(false);
    }
    painter.fillRect(visual(QRect(W::kNamesWidth, 0, 1, viewport()->height())), c.divider);
}

QList<EpgGuideGrid::HourLabel> EpgGuideGrid::hourLabels()
{
    const PaintCache &cache = paintCache();
    const QFontMetricsF metrics(cache.header);
    const int bandLeft = kAxisLeft;
    const int bandRight = kAxisLeft + rowsArea().width();
    const int left = horizontalScrollBar()->value();
    QList<HourLabel> shown;
    for (const EpgGuideWindow::Label &label : cache.labels) {
        const int tick = kAxisLeft + label.x - left;
        const int next = tick + W::kHourWidth;
        if (next <= bandLeft || tick >= bandRight)
            continue;
        const int width = int(std::ceil(metrics.horizontalAdvance(label.text)));
        // A tick scrolled under the names takes its label along only as far as the edge: the label is moved clear of
        // them, and left out once it no longer fits before the next one.
        const int x = std::max(tick, bandLeft) + kLabelGap;
        if (x + width + 2 * kLabelGap > next + kLabelGap)
            continue;
        const QRect logical(x, kLabelTop, width, W::kHeaderHeight - kLabelTop);
        shown.append({label.text, visual(logical).toRect(), int(visual(QRectF(tick, 0, 1, 1)).left())});
    }
    return shown;
}

void EpgGuideGrid::paintHeader(QPainter &painter, const Colours &c, const PaintCache &cache)
{
    const QRect band(kAxisLeft, 0, rowsArea().width(), W::kHeaderHeight);
    painter.save();
    painter.setClipRect(visual(band));
    painter.fillRect(visual(band), c.background);
    painter.setFont(cache.header);
    painter.setPen(c.outline);
    const int left = horizontalScrollBar()->value();
    for (const EpgGuideWindow::Label &label : cache.labels) {
        const int x = kAxisLeft + label.x - left;
        if (x >= kAxisLeft && x <= band.right())
            painter.fillRect(visual(QRect(x, W::kHeaderHeight - 6, 1, 6)), c.divider);
    }
    for (const HourLabel &label : hourLabels())
        painter.drawText(label.rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, label.text);
    painter.fillRect(visual(QRect(band.left(), W::kHeaderHeight - 1, band.width(), 1)), c.divider);
    painter.restore();
}

void EpgGuideGrid::paintNames(QPainter &painter, int firstRow, int lastRow, const Colours &c, const PaintCache &cache)
{
    const QRect column(0, W::kHeaderHeight, W::kNamesWidth, rowsArea().height());
    painter.save();
    painter.fillRect(visual(QRect(0, 0, W::kNamesWidth, viewport()->height())), c.background);
    painter.setClipRect(visual(column));
    painter.setFont(cache.name);
    const QFontMetricsF metrics(cache.name);
    const int top = verticalScrollBar()->value();
    const qreal textLeft = 8 + kGridLogo + 6;
    const qreal textWidth = W::kNamesWidth - textLeft - 8;
    for (int row = firstRow; row <= lastRow; ++row) {
        const LiveChannel &channel = m_channels.at(row);
        const QRect cell(0, W::kHeaderHeight + row * W::kRowHeight - top, W::kNamesWidth, W::kRowHeight);
        const QRectF logo = visual(QRectF(8, cell.top() + (W::kRowHeight - kGridLogo) / 2.0, kGridLogo, kGridLogo));
        const std::optional<QString> address = channel.logo();
        const bool shown = address && !address->isEmpty() &&
                           m_logos->malen(painter, logo, *address, kGridLogoDecode) == PlakatBild::Stand::gezeigt;
        if (!shown) {
            painter.drawPixmap(QPointF(logo.center() - QPointF(kNoLogoSize / 2.0, kNoLogoSize / 2.0)),
                               noLogo(c.outline));
        }
        // A name is broken into its lines once, not in every frame.
        Row &r = m_rows[size_t(row)];
        if (!r.nameLines)
            r.nameLines = wrapped(cache.name, channel.name(), textWidth, 2);
        painter.setPen(c.text);
        const qreal height = metrics.height() * qreal(r.nameLines->size());
        qreal y = cell.top() + cell.height() / 2.0 - height / 2;
        for (const QString &line : std::as_const(*r.nameLines)) {
            drawValueText(painter, visual(QRectF(textLeft, y, textWidth, metrics.height())),
                          Qt::AlignLeft | Qt::AlignVCenter, line);
            y += metrics.height();
        }
        painter.fillRect(visual(QRectF(0, cell.bottom() + 0.5, W::kNamesWidth, 0.5)), c.divider);
    }
    painter.restore();
}

void EpgGuideGrid::paintRow(QPainter &painter, int row, const Colours &c, const PaintCache &cache)
{
    const int left = horizontalScrollBar()->value();
    const int y = W::kHeaderHeight + row * W::kRowHeight - verticalScrollBar()->value();
    const QRect area = rowsArea();
    const QRect line(area.left(), y, area.width(), W::kRowHeight);
    painter.fillRect(visual(QRectF(line.left(), y + W::kRowHeight - 0.5, line.width(), 0.5)), c.divider);
    Row &r = m_rows[size_t(row)];
    const std::optional<QList<EpgBlock>> &blocks = r.blocks;
    const bool focused = hasFocus() && m_cursorShown;
    painter.setFont(cache.time);
    if (!blocks || blocks->isEmpty()) {
        const QRectF box = waitingBox(row);
        if (!blocks) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(c.surfaceHigh);
            painter.drawRoundedRect(visual(box), kRadius, kRadius);
            painter.setPen(c.outline);
            painter.drawText(visual(box.adjusted(12, 0, 0, 0)), Qt::AlignLeft | Qt::AlignVCenter, cache.loading);
        } else {
            painter.setPen(c.outline);
            painter.drawText(visual(line), Qt::AlignCenter, cache.noGuide);
        }
        if (focused && !m_cursor && m_waiting && m_waiting->row == row)
            paintFocusRing(painter, visual(box), kRadius + 2);
        return;
    }
    const QFontMetricsF titleMetrics(cache.title);
    const QFontMetricsF timeMetrics(cache.time);
    if (r.texts.size() != size_t(blocks->size()))
        r.texts.assign(size_t(blocks->size()), std::nullopt);
    const qint64 nowMs = m_clock->nowMs();
    const qreal textHeight = titleMetrics.height() + timeMetrics.height();
    for (int i = 0; i < blocks->size(); ++i) {
        const EpgBlock &block = blocks->at(i);
        const int x = kAxisLeft + block.x - left;
        if (x + block.width < area.left() || x > area.right())
            continue;
        const QRectF face =
            QRectF(x, y, block.width, W::kRowHeight).adjusted(kBlockInset, kBlockInset, -kBlockInset, -kBlockInset);
        painter.setPen(Qt::NoPen);
        painter.setBrush(block.runsAt(nowMs) ? c.current : c.surfaceHigh);
        painter.drawRoundedRect(visual(face), kRadius, kRadius);
        // The texts stay readable at the leading edge of the view while their block runs on beyond it.
        const bool cut = face.left() + 8 < area.left() + 8;
        const qreal textLeft = cut ? qreal(area.left()) + 8 : face.left() + 8;
        const qreal textWidth = face.right() - 8 - textLeft;
        if (textWidth > 4) {
            const qreal top = face.center().y() - textHeight / 2;
            // The texts of a block as its whole width shows them, made once.
            std::optional<BlockTexts> &texts = r.texts[size_t(i)];
            if (!texts) {
                const qreal width = block.width - 2 * kBlockInset - 16;
                texts =
                    BlockTexts{titleMetrics.elidedText(block.entry.title, Qt::ElideRight, width),
                               timeMetrics.elidedText(ProgrammZeilen::zeitspanne(block.entry), Qt::ElideRight, width)};
            }
            painter.save();
            painter.setClipRect(visual(face), Qt::IntersectClip);
            painter.setFont(cache.title);
            painter.setPen(c.text);
            // A title is the provider's value and keeps its own direction; the time span reads in the interface's.
            drawValueText(painter, visual(QRectF(textLeft, top, textWidth, titleMetrics.height())),
                          Qt::AlignLeft | Qt::AlignVCenter,
                          cut ? titleMetrics.elidedText(block.entry.title, Qt::ElideRight, textWidth) : texts->title);
            painter.setFont(cache.time);
            painter.setPen(c.outline);
            painter.drawText(
                visual(QRectF(textLeft, top + titleMetrics.height(), textWidth, timeMetrics.height())),
                Qt::AlignLeft | Qt::AlignVCenter,
                cut ? timeMetrics.elidedText(ProgrammZeilen::zeitspanne(block.entry), Qt::ElideRight, textWidth)
                    : texts->time);
            painter.restore();
        }
        if (focused && m_cursor == Cell{row, i})
            paintFocusRing(painter, visual(face), kRadius + 2);
    }
}

} // namespace tolvek
