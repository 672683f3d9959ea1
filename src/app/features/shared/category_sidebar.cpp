/*
 * Shows a column of fixed rows and categories and turns keys, clicks and focus into choices.
 * `CategoryRowModel` reads the sidebar's `m_in` through a pointer, so new inputs need a `rebuild`.
 * Rows are remembered by string key, because their numbers shift between refills. A step runs from
 * `keyPressEvent` through `bewege` and `springeZu` to `fokussiere`; the focus landing on a row
 * then reaches `rowFocused`, which may start a delayed preview. A tap or the right key acts at
 * once, and choosing a category moves on to the content in TV mode.
 */
#include "features/shared/category_sidebar.h"

#include "core/config/app_settings.h"
#include "core/config/app_theme.h"
#include "core/diagnostics/crash_log.h"
#include "core/metadata/new_items_tracker.h"
#include "core/profiles/profile_manager.h"
#include "core/utils/clock.h"
#include "core/utils/scheduler.h"
#include "features/shared/after_frame.h"
#include "features/shared/category_rules.h"
#include "features/shared/focus_ring.h"
#include "features/shared/focus_traversal.h"
#include "features/shared/material_symbol.h"
#include "features/shared/text_label.h"
#include "features/shared/tv_focus_registry.h"
#include "features/shared/zeilen_kuerzen.h"
#include "l10n/app_localizations.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace tolvek {

namespace {

enum Role { KeyRole = Qt::UserRole + 1, CountRole, SelectedRole, CategoryCountRole };

// Three fixed rows have labels of their own; every other key just gets the prefix, so `guide`
// becomes `cat-guide` and the category key `cat:12` becomes `cat-cat:12`.
QString focusLabelOf(const QString &key)
{
    if (key == u"alle")
        return QStringLiteral("category-all");
    if (key == u"resume")
        return QStringLiteral("category-resume");
    if (key == u"gemerkt")
        return QStringLiteral("category-gemerkt");
    return QStringLiteral("cat-") + key;
}

// The smallest a category name shrinks to fit its row, as a share of the row's type size; beyond it the name is
// cut with an ellipsis.
constexpr double kSmallestName = 0.75;
constexpr int kSymbolSize = 20;
constexpr int kNewSymbolSize = 22;
constexpr int kInset = 16;
constexpr int kSymbolGap = 12;
constexpr int kNameBoxHeight = 22;

// Looked up on each call instead of being kept, so a repaint picks up a changed accent.
AppAccent accent()
{
    return AppAccent::byName(ProfileManager::instance().effectiveAccent());
}

// The leading symbol of a fixed row; none for the category rows.
std::optional<MaterialSymbol> symbolOf(const QString &key)
{
    // Built on the first call and kept, because every painted row looks its key up here.
    static const QHash<QString, MaterialSymbol> symbols{
        {QStringLiteral("guide"), MaterialSymbol::calendarViewWeek},
        {QStringLiteral("sport"), MaterialSymbol::sportsSoccer},
        {QStringLiteral("fav"), MaterialSymbol::star},
        {QStringLiteral("fav18"), MaterialSymbol::noAdultContent},
        {QStringLiteral("resume"), MaterialSymbol::history},
        {QStringLiteral("gemerkt"), MaterialSymbol::bookmarkBorder},
        {QStringLiteral("alle"), MaterialSymbol::apps},
        {QStringLiteral("neu"), MaterialSymbol::fiberNew},
    };
    const auto it = symbols.constFind(key);
    return it == symbols.constEnd() ? std::nullopt : std::optional<MaterialSymbol>(*it);
}

// Rows of one height as wide as the list; a name too long for its row shrinks down to 75 % of the row's type size
// and is cut with an ellipsis beyond that. The current row of the focused list wears the square focus ring.
class RowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // No width of its own: the list makes every row as wide as itself, so that it never scrolls sideways.
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return {0, CategoryRules::kRowHeight};
    }

    // Laid out from the leading edge (symbol, name, count) and mirrored as a whole under a right-to-left layout.
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QRect r = option.rect;
        // All positions below are reckoned from the left and pass through this mapping. In a
        // right-to-left row 300 wide, a box 20 wide at 16 lands at 264.
        const auto visual = [&](const QRect &logical) { return QStyle::visualRect(option.direction, r, logical); };
        // The view hands the same painter to one row after another, so font and pen have to be put
        // back at the end.
        p->save();
        if (index.data(SelectedRole).toBool())
            p->fillRect(r, accent().faintPrimary());
        int left = r.left() + kInset;
        const QString key = index.data(KeyRole).toString();
        if (const std::optional<MaterialSymbol> symbol = symbolOf(key)) {
            const int size = key == u"neu" ? kNewSymbolSize : kSymbolSize;
            const QRect box = visual(QRect(left, r.center().y() - size / 2, size, size));
            paintMaterialSymbol(*p, QRectF(box).translated(0, 0.5), *symbol, option.palette.text().color());
            // Advances by the common size even for the larger `neu` symbol, so that all names
            // behind a symbol start at 16 + 20 + 12 = 48.
            left += kSymbolSize + kSymbolGap;
        }
        // `QRect::right()` is the last pixel inside the row, hence the added 1: a row 300 wide
        // from 0 gives 300 - 16 = 284.
        int right = r.right() + 1 - kInset;
        const QVariant count = index.data(CountRole);
        // `guide`, `sport`, `alle` and a category without a number have no valid count and leave
        // the name the full width.
        if (count.isValid()) {
            QFont f = textFont(TextStyle::caption, option.font);
            const bool ofCategory = index.data(CategoryCountRole).toBool();
            if (!ofCategory)
                f.setWeight(QFont::Bold);
            p->setFont(f);
            p->setPen(ofCategory ? option.palette.placeholderText().color() : option.palette.text().color());
            const QString text = QString::number(count.toInt());
            const int w = QFontMetrics(f).horizontalAdvance(text);
            p->drawText(visual(QRect(right - w, r.top(), w, r.height())), Qt::AlignCenter, text);
            // The name gives way to the count and a gap of 8: with 284 as the right edge and a
            // count 24 wide, the name ends at 252.
            right -= w + 8;
        }
        // Keeps the width positive when the column is too narrow for symbol and count.
        const int avail = std::max(1, right - left);
        QFont f = textFont(TextStyle::body, option.font);
        // Shrinking changes `f`, so the painter gets the font only after this call.
        const QString name = shrinkOrElide(index.data(Qt::DisplayRole).toString(), f, avail, kSmallestName);
        p->setFont(f);
        p->setPen(option.palette.text().color());
        const QRect box = visual(QRect(left, r.center().y() - kNameBoxHeight / 2, avail, kNameBoxHeight));
        const Qt::Alignment leading = Qt::AlignVCenter | Qt::AlignLeft;
        // A provider's category name keeps its own direction; the fixed rows are texts of the interface.
        if (key.startsWith(u"cat:"))
            drawValueText(*p, box, leading, name);
        else
            p->drawText(box, leading | Qt::TextSingleLine, name);
        if (option.state.testFlag(QStyle::State_HasFocus))
            paintFocusRing(*p, QRectF(r), 0);
        p->restore();
    }
};

// The list leaves every key to the column's scope; the application's OK rule activates its current row.
class RowList : public QListView
{
protected:
    // An ignored key climbs to the parent widgets and so reaches `CategorySidebar::keyPressEvent`.
    // Handled here, the arrows would move the current row past the throttle and the wrap rules.
    void keyPressEvent(QKeyEvent *event) override { event->ignore(); }
    void keyReleaseEvent(QKeyEvent *event) override { event->ignore(); }
    // A double click is two clicks, never an activation on top of them.
    void mouseDoubleClickEvent(QMouseEvent *event) override { mousePressEvent(event); }
};

// The collapsed column: a narrow strip with a list sign that opens the column when tapped.
class Strip : public QWidget
{
public:
    // Called without a check, so it has to be set before the strip can be clicked.
    std::function<void()> onTap;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().alternateBase());
        const QRectF box((width() - kSymbolSize) / 2.0, (height() - kSymbolSize) / 2.0, kSymbolSize, kSymbolSize);
        paintMaterialSymbol(p, box, MaterialSymbol::list, palette().placeholderText().color());
    }
    void mouseReleaseEvent(QMouseEvent *) override { onTap(); }
};

} // namespace

// Stores only keys and indices into `categories`; names, counts and selection are read from the
// inputs whenever the view asks. After the inputs are replaced, `rebuild` must run before the next
// read, or an index could point past the new list.
class CategoryRowModel : public QAbstractListModel
{
public:
    CategoryRowModel(const CategorySidebarInputs *in, QObject *parent) : QAbstractListModel(parent), m_in(in) {}

    void setTexts(QHash<QString, QString> texts) { m_texts = std::move(texts); }

    void rebuild()
    {
        beginResetModel();
        m_rows.clear();
        m_index.clear();
        // `insert` overwrites, so if two categories share an id, the key leads to the later row.
        auto add = [this](const QString &key, int cat = -1) {
            m_index.insert(key, int(m_rows.size()));
            m_rows.append({key, cat});
        };
        // The order here is the order on screen. Apart from `alle`, a fixed row exists only while
        // its callback is set, which lets `tap` call it unchecked.
        if (m_in->onGuide)
            add(QStringLiteral("guide"));
        if (m_in->fav.onTap)
            add(QStringLiteral("fav"));
        if (m_in->fav18.onTap)
            add(QStringLiteral("fav18"));
        if (m_in->resume.onTap)
            add(QStringLiteral("resume"));
        if (m_in->gemerkt.onTap)
            add(QStringLiteral("gemerkt"));
        if (m_in->withAll)
            add(QStringLiteral("alle"));
        if (m_in->neu.onTap)
            add(QStringLiteral("neu"));
        for (int i = 0; i < m_in->categories.size(); ++i)
            add(QStringLiteral("cat:") + m_in->categories[i].id, i);
        if (m_in->onSport)
            add(QStringLiteral("sport"));
        endResetModel();
    }

    int rowOf(const QString &key) const { return m_index.value(key, -1); }
    const QString &keyAt(int row) const { return m_rows[row].key; }
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }

    // Repaints one row without a reset, so current row and scroll offset stay. A key that has no
    // row at the moment is ignored.
    void refresh(const QString &key)
    {
        if (const int row = rowOf(key); row >= 0)
            emit dataChanged(index(row), index(row));
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_rows.size())
            return {};
        const Row &row = m_rows[index.row()];
        const VodCategory *cat = row.cat >= 0 ? &m_in->categories[row.cat] : nullptr;
        switch (role) {
        case Qt::DisplayRole:
            return cat ? cat->name : m_texts.value(row.key);
        case kRowKeyRole:
            return focusLabelOf(row.key);
        case KeyRole:
            return row.key;
        case CategoryCountRole:
            return cat != nullptr;
        case CountRole:
            // A category without a number shows none, while a special row falls back to 0. Special
            // counts are asked for at each read, so `refresh` is enough to bring a new one to the
            // screen.
            if (cat)
                return cat->count ? QVariant(*cat->count) : QVariant();
            if (const CategorySidebarInputs::Special *s = special(row.key))
                return s->count ? s->count().value_or(0) : 0;
            return {};
        case SelectedRole:
            if (cat)
                return m_in->selectedId == cat->id;
            // `alle` means that no category is chosen, but an empty id alone does not prove it:
            // `neu`, `fav` and `fav18` also replace the full list. An active `resume` does not
            // count here.
            if (row.key == u"alle")
                return !m_in->selectedId && !m_in->neu.active && !m_in->fav.active && !m_in->fav18.active;
            if (const CategorySidebarInputs::Special *s = special(row.key))
                return s->active;
            return false;
        default:
            return {};
        }
    }

    // Gives the inputs of a special row, or null for `guide`, `sport`, `alle` and the categories,
    // which callers treat separately. The pointer leads into the sidebar's inputs and is meant for
    // immediate use.
    const CategorySidebarInputs::Special *special(const QString &key) const
    {
        if (key == u"fav")
            return &m_in->fav;
        if (key == u"fav18")
            return &m_in->fav18;
        if (key == u"resume")
            return &m_in->resume;
        if (key == u"gemerkt")
            return &m_in->gemerkt;
        if (key == u"neu")
            return &m_in->neu;
        return nullptr;
    }

private:
    struct Row
    {
        QString key;
        // Index into `categories`, or -1 for a fixed row.
        int cat;
    };
    // The sidebar's own member, whose address stays the same when `setInputs` moves new contents
    // into it.
    const CategorySidebarInputs *m_in;
    QList<Row> m_rows;
    QHash<QString, int> m_index;
    QHash<QString, QString> m_texts;
};

// A null `scheduler` or `clock` stands for the system's. The area is copied once from the inputs
// and kept, because the destructor has to undo the registrations under the same name.
CategorySidebar::CategorySidebar(CategorySidebarInputs inputs, QWidget *parent, Scheduler *scheduler, Clock *clock)
    : TvFocusScope(parent), m_in(std::move(inputs)), m_area(m_in.area),
      m_rules(new CategoryRules(scheduler ? *scheduler : Scheduler::system(), clock ? *clock : Clock::system(), this)),
      m_model(new CategoryRowModel(&m_in, this))
{
    setObjectName(QStringLiteral("category-root"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *strip = new Strip;
    strip->onTap = [this] { enter(); };
    strip->setFocusPolicy(Qt::NoFocus);
    strip->setFixedWidth(kStripWidth);
    strip->hide();
    m_strip = strip;
    layout->addWidget(strip);

    m_panel = new QWidget;
    m_panel->setAutoFillBackground(true);
    m_panel->setBackgroundRole(QPalette::AlternateBase);
    auto *column = new QVBoxLayout(m_panel);
    column->setContentsMargins(0, 8, 0, 0);
    m_header = new TextLabel;
    m_header->setContentsMargins(kInset, 0, kInset, 0);
    QFont titel = textFont(TextStyle::heading, m_header->font());
    titel.setWeight(QFont::DemiBold);
    m_header->setFont(titel);
    column->addWidget(m_header);
    m_list = new RowList;
    m_list->setModel(m_model);
    m_list->setItemDelegate(new RowDelegate(m_list));
    m_list->setUniformItemSizes(true);
    // Makes the scroll bar count in pixels, the unit in which `CategoryRules::scrollTarget` works;
    // scrolling by item would count rows.
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // `springeZu` alone decides the offset; otherwise the view would scroll to each new current
    // row by itself.
    m_list->setAutoScroll(false);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The marked row comes from `SelectedRole`, and the view's current index stands only for the
    // focus.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFocusPolicy(Qt::StrongFocus);
    column->addWidget(m_list, 1);
    layout->addWidget(m_panel);
    if (m_in.width)
        setFixedWidth(qRound(*m_in.width));

    // OK on the focused row (the application's OK rule) and a click tap the row.
    connect(m_list, &QListView::activated, this, [this](const QModelIndex &index) { tap(index.row()); });
    // Where the style activates on a single click, `activated` already covers it, and this second
    // connection would tap the row twice.
    if (!m_list->style()->styleHint(QStyle::SH_ItemView_ActivateItemOnSingleClick, nullptr, m_list))
        connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) { tap(index.row()); });
    // Covers moves inside the focused list. When the list gains the focus with its current row
    // already set, the connection below reports the row instead, so one step is not reported
    // twice.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &now) {
        if (now.isValid() && m_list->hasFocus())
            rowFocused(now.row());
    });
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (now == m_list && m_list->currentIndex().isValid() && !m_rebuilding)
            rowFocused(m_list->currentIndex().row());
        focusChanged();
    });
    connect(&NewItemsTracker::instance().changes(), &ObservableSignal::changed, this,
            [this] { m_model->refresh(QStringLiteral("neu")); });

    TvFocusRegistry::registerCategory(m_area, FocusNode::row(m_list, QStringLiteral("category-all")));
    TvFocusRegistry::registerCategoryEnter(m_area, this, [this] { return enter(); });
    // The first fill comes last, as it needs the header, the list and the model in place.
    rebuild();
}

CategorySidebar::~CategorySidebar()
{
    // Focus moves while the children go; they must not reach a half-destroyed column.
    disconnect(qApp, nullptr, this, nullptr);
    m_rules->cancelPreview();
    // Built again from the same list and key as at registration, so that it names the same entry.
    TvFocusRegistry::unregisterCategory(m_area, FocusNode::row(m_list, QStringLiteral("category-all")));
    TvFocusRegistry::unregisterCategoryEnter(m_area, this);
}

void CategorySidebar::setInputs(CategorySidebarInputs inputs)
{
    // The registrations belong to the first area, so a different one in the new inputs is
    // overruled.
    inputs.area = m_area;
    m_in = std::move(inputs);
    rebuild();
}

QStringList CategorySidebar::rowKeys() const
{
    QStringList keys;
    for (int r = 0; r < m_model->rowCount(); ++r)
        keys << m_model->keyAt(r);
    return keys;
}

void CategorySidebar::rebuild()
{
    const L l = L::of(this);
    m_header->setText(l.categories());
    m_model->setTexts({{QStringLiteral("guide"), l.liveTvGuide()},
                       {QStringLiteral("sport"), l.liveSportGuide()},
                       {QStringLiteral("fav"), l.favorites()},
                       {QStringLiteral("fav18"), l.favoritesAdult()},
                       {QStringLiteral("resume"), l.continueWatching()},
                       {QStringLiteral("gemerkt"), l.gemGemerkt()},
                       {QStringLiteral("alle"), m_in.allLabel.isEmpty() ? l.categoryAll() : m_in.allLabel},
                       {QStringLiteral("neu"), l.categoryNew24h()}});
    // A refill keeps the focused row without counting as the focus landing on it again.
    const bool hadFocus = m_list->hasFocus();
    // Remembered by key, because the reset drops the current index and rows may shift: `cat:7` on
    // row 4 is found on row 5 once a fixed row has appeared above it. A key that is gone leaves
    // the list without a current row.
    const QString focusedKey =
        m_list->currentIndex().isValid() ? m_model->keyAt(m_list->currentIndex().row()) : QString();
    // Silences `rowFocused` while index and focus are restored; otherwise a refill could start a
    // preview.
    m_rebuilding = true;
    const int offset = m_list->verticalScrollBar()->value();
    m_model->rebuild();
    if (const int row = m_model->rowOf(focusedKey); row >= 0)
        m_list->setCurrentIndex(m_model->index(row));
    // Comes after the current row, so the old offset has the last word. The bar clamps it to its
    // range.
    m_list->verticalScrollBar()->setValue(offset);
    if (hadFocus && !m_list->hasFocus())
        m_list->setFocus();
    m_rebuilding = false;
    logCounts();
}

// Notes an empty column once until categories return, and a count only when it differs from the
// last one. After a logged 12, refills with 12, 0, 0 and 15 write one note of emptiness and the
// counts 0 and 15.
void CategorySidebar::logCounts()
{
    const int n = int(m_in.categories.size());
    if (n == 0) {
        if (!m_emptyLogged)
            CrashLog::note(QStringLiteral("Kategorienleiste %1: LEER").arg(m_area));
        m_emptyLogged = true;
    } else {
        m_emptyLogged = false;
    }
    if (n == m_loggedCount)
        return;
    m_loggedCount = n;
    const int rows = m_model->rowCount();
    // Waits for a frame so that the layout can give the list its height; the numbers are captured
    // now because they belong to this refill.
    afterFrame(this, [this, n, rows] {
        const QString height =
            m_list->isVisible() ? QString::number(m_list->viewport()->height()) : QStringLiteral("?");
        CrashLog::note(QStringLiteral("Kategorienleiste %1: %2 Kategorien, %3 Zeilen, Fenster %4px%5")
                           .arg(m_area)
                           .arg(n)
                           .arg(rows)
                           .arg(height, m_collapsed ? QStringLiteral(", eingeklappt") : QString()));
    });
}

// Tells whether one of the rows that stand in for a category choice is active. `resume` is not
// among them, so `nachRechts` asks for it separately.
bool CategorySidebar::specialActive() const
{
    return m_in.neu.active || m_in.fav.active || m_in.fav18.active;
}

int CategorySidebar::rowOf(const QString &key) const
{
    return m_model->rowOf(key);
}

// The last key goes before the list's own current row, because the focus can lag some frames
// behind in `fokussiere` while a held key already steps on. A key whose row has gone falls through
// to the focused row; -1 means there is neither.
int CategorySidebar::currentRow() const
{
    if (m_lastKey)
        if (const int row = rowOf(*m_lastKey); row >= 0)
            return row;
    if (m_list->hasFocus() && m_list->currentIndex().isValid())
        return m_list->currentIndex().row();
    return -1;
}

void CategorySidebar::keyPressEvent(QKeyEvent *event)
{
    const bool repeat = event->isAutoRepeat();
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        // A press moves one row and may wrap round; a repeat moves three and stops at the ends. A
        // throttled repeat is accepted all the same, or it would travel on to the parent.
        if (m_rules->darfSchritt(repeat))
            bewege(event->key() == Qt::Key_Down ? 1 : -1, repeat ? 3 : 1, !repeat);
        event->accept();
        return;
    case Qt::Key_Left:
    case Qt::Key_Right:
        // Sideways keys act on the press alone; repeats are swallowed so that a held key does not
        // run on through the next area.
        if (repeat) {
            event->accept();
            return;
        }
        if (event->key() == Qt::Key_Right) {
            event->setAccepted(nachRechts());
            return;
        }
        // The rail goes first, then its top entry; with neither registered the key is left to the
        // parent.
        if (const auto &rail = TvFocusRegistry::showAndFocusRail()) {
            rail(false);
            event->accept();
        } else if (const auto &top = TvFocusRegistry::showAndFocusRailTop()) {
            top();
            event->accept();
        } else {
            event->ignore();
        }
        return;
    default:
        event->ignore();
    }
}

void CategorySidebar::keyReleaseEvent(QKeyEvent *event)
{
    event->ignore();
}

// The model keeps the row texts already translated, so a new language needs a refill.
void CategorySidebar::changeEvent(QEvent *event)
{
    TvFocusScope::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        rebuild();
}

void CategorySidebar::bewege(int direction, int step, bool wrap)
{
    Clock &clock = m_rules->clock();
    const qint64 start = clock.monotonicMs();
    const int rows = m_model->rowCount();
    if (rows == 0)
        return;
    const int current = currentRow();
    // Without a known row the first arrow only lands, on the selected category or else on the top
    // row, and does not step.
    if (current < 0) {
        const int selected = m_in.selectedId ? rowOf(QStringLiteral("cat:") + *m_in.selectedId) : -1;
        springeZu(selected >= 0 ? selected : 0);
        return;
    }
    // Only steps with room in their direction are timed; a wrap from one end to the other is left
    // out.
    const bool inside = (direction > 0 && current < rows - 1) || (direction < 0 && current > 0);
    const std::optional<int> target = CategoryRules::stepTarget(current, rows, direction, step, wrap);
    if (!target)
        return;
    springeZu(*target);
    if (!inside)
        return;
    afterFrame(this, [this, start, direction, rows, &clock] {
        const qint64 ms = clock.monotonicMs() - start;
        if (ms > 400)
            CrashLog::note(QStringLiteral("LEISTE %1: Schritt %2ms (%3, %4 Eintraege)")
                               .arg(m_area)
                               .arg(ms)
                               .arg(direction < 0 ? QStringLiteral("hoch") : QStringLiteral("runter"))
                               .arg(rows));
    });
}

void CategorySidebar::springeZu(int index)
{
    if (index < 0 || index >= m_model->rowCount())
        return;
    // Set before the focus arrives, so that the next step already counts from this row.
    m_lastKey = m_model->keyAt(index);
    QScrollBar *bar = m_list->verticalScrollBar();
    const int target = CategoryRules::scrollTarget(index, bar->value(), m_list->viewport()->height(), bar->maximum());
    if (target != bar->value())
        bar->setValue(target);
    fokussiere(index, 0);
}

// Tries at once and then after each of up to three frames, since a panel that was just opened may
// not take the focus yet. The index is checked each time because a refill may have shortened the
// list in between.
void CategorySidebar::fokussiere(int index, int attempt)
{
    if (index >= m_model->rowCount())
        return;
    if (canTakeFocus(m_list)) {
        // The current row comes first: when the list then gains the focus, the focus signal
        // already finds the right row.
        m_list->setCurrentIndex(m_model->index(index));
        m_list->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (attempt < 3)
        afterFrame(this, [this, index, attempt] { fokussiere(index, attempt + 1); });
}

void CategorySidebar::rowFocused(int row)
{
    if (m_rebuilding)
        return;
    const QString key = m_model->keyAt(row);
    m_lastKey = key;
    if (!AppSettings::instance().tvMode)
        return;
    // Stays empty for `alle`; a category key loses its four leading characters, so `cat:12`
    // becomes `12`. The other fixed rows have no preview and leave here.
    std::optional<QString> id;
    if (key.startsWith(u"cat:"))
        id = key.mid(4);
    else if (key != u"alle")
        return;
    // A matching id is not enough to count as shown, since `neu` or the favourites may be on
    // display in its place. An unknown item count is taken as 0 and so allows the preview.
    m_rules->previewRequest(id, id == m_in.selectedId && !specialActive(), m_in.itemCount.value_or(0),
                            [this](const std::optional<QString> &chosen) {
                                if (m_in.onSelect)
                                    m_in.onSelect(chosen);
                            });
}

void CategorySidebar::tap(int row)
{
    const QString key = m_model->keyAt(row);
    // `guide` and `sport` have to be caught first: `special` knows neither, and the last branch
    // would cut a category id out of their names.
    if (key == u"guide") {
        m_in.onGuide();
    } else if (key == u"sport") {
        m_in.onSport();
    } else if (const CategorySidebarInputs::Special *s = m_model->special(key)) {
        s->onTap();
    } else {
        choose(key == u"alle" ? std::nullopt : std::optional<QString>(key.mid(4)));
    }
}

void CategorySidebar::choose(const std::optional<QString> &id)
{
    // A preview still waiting would otherwise fire after this choice and select once more.
    m_rules->cancelPreview();
    if (m_in.onSelect)
        m_in.onSelect(id);
    dannInDenInhalt();
}

void CategorySidebar::dannInDenInhalt()
{
    if (!AppSettings::instance().tvMode)
        return;
    // Gives the new content a frame to appear. If the area cannot be entered through the registry,
    // the focus moves to the right from the enclosing scope.
    afterFrame(this, [this] {
        if (!TvFocusRegistry::enterContentArea(m_area))
            moveFocusDirectional(nearestFocusScope(parentWidget()), FocusDirection::right);
    });
}

// Handles the right key and tells whether it was used. A row whose content is not on show is
// chosen first and the focus follows a frame later; for a row already shown, for `guide` and
// `sport`, and without a known row, the focus goes straight into the content.
bool CategorySidebar::nachRechts()
{
    const int row = currentRow();
    if (row < 0)
        return TvFocusRegistry::enterContentArea(m_area);
    const QString key = m_model->keyAt(row);
    if (key == u"guide" || key == u"sport")
        return TvFocusRegistry::enterContentArea(m_area);
    if (const CategorySidebarInputs::Special *s = m_model->special(key)) {
        if (!s->active && s->onTap) {
            m_rules->cancelPreview();
            s->onTap();
            dannInDenInhalt();
            return true;
        }
        return TvFocusRegistry::enterContentArea(m_area);
    }
    const std::optional<QString> id = key == u"alle" ? std::nullopt : std::optional<QString>(key.mid(4));
    // The id may still match while `resume`, `neu` or the favourites fill the content, so these
    // also make the row a fresh choice.
    if (id != m_in.selectedId || m_in.resume.active || specialActive()) {
        choose(id);
        return true;
    }
    return TvFocusRegistry::enterContentArea(m_area);
}

bool CategorySidebar::enter()
{
    // Must be set before the focus lands, or merely entering the column would start a preview.
    m_rules->suppressPreview();
    if (!m_collapsed)
        return einstieg();
    setCollapsed(false);
    // The list can take the focus only once the opened panel is laid out, so success is reported
    // before it is certain.
    afterFrame(this, [this] { einstieg(); });
    return true;
}

// Picks the row on which the focus enters: an active `fav`, `fav18` or `resume` first, then the
// selected category, then `resume` or `alle`, and at last the topmost widget that can take the
// focus. False means there was nothing to focus.
bool CategorySidebar::einstieg()
{
    QString target;
    if (m_in.fav.active)
        target = QStringLiteral("fav");
    else if (m_in.fav18.active)
        target = QStringLiteral("fav18");
    else if (m_in.resume.active)
        target = QStringLiteral("resume");
    if (const int row = target.isEmpty() ? -1 : rowOf(target); row >= 0) {
        // Landing on these rows makes no preview request, so the flag would stay set and swallow
        // the first real one afterwards.
        m_rules->clearSuppress();
        springeZu(row);
        return true;
    }
    if (m_in.selectedId)
        if (const int row = rowOf(QStringLiteral("cat:") + *m_in.selectedId); row >= 0) {
            springeZu(row);
            return true;
        }
    // Focuses directly and without retries, hence the check beforehand; if the list cannot take
    // the focus now, the search below goes on.
    if (canTakeFocus(m_list))
        for (const char *key : {"resume", "alle"})
            if (const int row = rowOf(QString::fromLatin1(key)); row >= 0) {
                m_list->setCurrentIndex(m_model->index(row));
                m_list->setFocus(Qt::OtherFocusReason);
                return true;
            }
    QWidget *best = nullptr;
    for (QWidget *w : traversableDescendants(this))
        if (!best || windowRect(w).top() < windowRect(best).top())
            best = w;
    if (!best)
        return false;
    best->setFocus(Qt::OtherFocusReason);
    return true;
}

// Only a column with a given width collapses. It opens while the focus is inside and closes when
// the focus is elsewhere or nowhere; a state that already fits is left alone.
void CategorySidebar::focusChanged()
{
    if (!m_in.width || width() <= 0)
        return;
    QWidget *now = QApplication::focusWidget();
    const bool inside = now && isAncestorOf(now);
    if (inside == !m_collapsed)
        return;
    setCollapsed(!inside);
}

void CategorySidebar::setCollapsed(bool collapsed)
{
    // Set before the widgets change, because hiding the panel can move the focus and call
    // `focusChanged` again, which then finds the state already fitting.
    m_collapsed = collapsed;
    m_strip->setVisible(collapsed);
    m_panel->setVisible(!collapsed);
    if (m_in.width)
        setFixedWidth(collapsed ? kStripWidth : qRound(*m_in.width));
}

} // namespace tolvek
