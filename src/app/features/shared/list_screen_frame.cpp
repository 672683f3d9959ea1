/*
 * Builds the widget tree of a list screen once, in the constructor, and afterwards only switches,
 * fills and steers it. The constructor works from the toolbar down to the stack and calls the
 * screen's hooks at the points where their parts belong, so a hook finds only what was built
 * before it. Later the screen sets the texts, registers the focus targets, chooses between content
 * and message, and passes its key and change events in. The TV setting, read once, decides whether
 * the category column stands in the page or in a drawer.
 */
#include "features/shared/list_screen_frame.h"

#include "core/config/app_settings.h"
#include "core/config/app_theme.h"
#include "features/shared/focus_node.h"
#include "features/shared/focus_ring.h"
#include "features/shared/focus_traversal.h"
#include "features/shared/side_drawer.h"
#include "features/shared/text_label.h"
#include "features/shared/trenn_linie.h"
#include "features/shared/tv_focus_registry.h"
#include "features/shared/tv_focus_scope.h"
#include "features/shared/tv_reach_top_bar.h"
#include "features/shared/tv_text_field.h"
#include "l10n/app_localizations.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tolvek {

namespace {

constexpr int kColumnWidth = 230;

QPushButton *flatButton(const QString &name, MaterialSymbol symbol, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(name);
    button->setIcon(materialIcon(symbol, AppAccent::textColor()));
    button->setFlat(true);
    button->setProperty(kFocusRingProperty, true);
    return button;
}

// The column's inputs until the screen's first build: its area only.
CategorySidebarInputs areaOnly(const QString &area)
{
    // The remaining inputs keep their defaults; `columnInputs` supplies the count, the categories,
    // the selection and the callback.
    CategorySidebarInputs in;
    in.area = area;
    return in;
}

// A layout over `widget` without margins or spacing.
template <typename Layout>
Layout *tightLayout(QWidget *widget)
{
    auto *layout = new Layout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

// The toolbar is a scope, so that its buttons pass the arrows on instead of moving the Tab focus themselves: Left and
// Right move along the toolbar, Down goes down with `down`; Up, and a move that finds nothing, travel on to the page.
class ToolbarScope final : public TvFocusScope
{
public:
    ToolbarScope(QWidget *parent, std::function<bool()> down) : TvFocusScope(parent), m_down(std::move(down)) {}

protected:
    // An event left unaccepted is offered by Qt to the parent widget. Left on a button with no
    // neighbour therefore travels on to the page, while a successful move ends here.
    void keyPressEvent(QKeyEvent *event) override
    {
        switch (event->key()) {
        case Qt::Key_Left:
            event->setAccepted(moveFocusDirectional(this, FocusDirection::left));
            return;
        case Qt::Key_Right:
            event->setAccepted(moveFocusDirectional(this, FocusDirection::right));
            return;
        case Qt::Key_Down:
            event->setAccepted(m_down());
            return;
        default:
            event->ignore();
        }
    }

private:
    std::function<bool()> m_down;
};

} // namespace

// Qt's parent-child tree ties the widgets to `screen`, not to the frame. The toolbar keeps `this`
// for its Down key, so the frame has to stay at its address for as long as the toolbar receives
// keys.
ListScreenFrame::ListScreenFrame(QWidget *screen, Parts parts, Scheduler &scheduler, Clock &clock)
    : m_area(parts.area)
{
    const bool tv = AppSettings::instance().tvMode;
    // For the area "live" this gives "live-", and so names such as "live-screen" and
    // "live-reload".
    const QString prefix = m_area + QLatin1Char('-');
    screen->setObjectName(prefix + QStringLiteral("screen"));
    auto *screenColumn = tightLayout<QVBoxLayout>(screen);

    // The toolbar: the title, the screen's own buttons and the reload.
    m_toolbar = new ToolbarScope(screen, [this] { return downFromToolbar(); });
    m_toolbarRow = new QHBoxLayout(m_toolbar);
    m_toolbarRow->setContentsMargins(16, 8, 8, 8);
    QPushButton *menu = tv ? nullptr : addToolbarButton(prefix + QStringLiteral("menue"), MaterialSymbol::list);
    m_title = new TextLabel(m_toolbar);
    m_title->setFont(textFont(TextStyle::title, screen->font()));
    // The stretch of 1 gives the title all spare width: the menu button stays at the left, and the
    // buttons added from here on stand at the right.
    m_toolbarRow->addWidget(m_title, 1);
    // Only the toolbar, its row and the title exist when this hook runs. The reload button, the
    // column and the stack are not set yet, so the hook must not ask for them.
    if (parts.toolbar)
        parts.toolbar(*this);
    m_reload = addToolbarButton(prefix + QStringLiteral("reload"), MaterialSymbol::refresh);
    screenColumn->addWidget(m_toolbar);

    // The body: a progress ring, the error view, or the loaded page.
    m_body = new LadeStapel;
    screenColumn->addWidget(new TvReachTopBar(m_area, m_body, screen), 1);

    m_page = new QWidget(m_body);
    auto *pageRow = tightLayout<QHBoxLayout>(m_page);
    // The column is made in both modes. In TV mode it takes a fixed place at the left of the page,
    // otherwise the drawer receives it at the end of the constructor.
    m_sidebar = new CategorySidebar(areaOnly(m_area), m_page, &scheduler, &clock);
    if (tv) {
        m_sidebar->setFixedWidth(kColumnWidth);
        pageRow->addWidget(m_sidebar);
        pageRow->addWidget(trennLinie(Qt::Vertical, m_page));
    }

    // A screen that places the column itself takes it over before it has a parent.
    m_column = parts.beside ? new QWidget : new QWidget(m_page);
    QWidget *column = m_column;
    m_columnLayout = new QVBoxLayout(column);
    m_columnLayout->setContentsMargins(12, 8, 12, 0);
    m_columnLayout->setSpacing(6);
    TvTextField::Optionen searchOptions;
    searchOptions.outlineRadius = 12;
    m_search = new TvTextField(std::move(searchOptions), column, clock, scheduler);
    m_search->focusStop()->setObjectName(prefix + QStringLiteral("suche"));
    m_search->editor()->setClearButtonEnabled(true);
    if (parts.searchIcon)
        m_search->editor()->addAction(materialIcon(MaterialSymbol::search, AppAccent::textColor()),
                                      QLineEdit::LeadingPosition);
    m_columnLayout->addWidget(m_search);
    m_count = new TextLabel(column);
    m_count->setObjectName(prefix + QStringLiteral("anzahl"));
    m_count->setFont(textFont(TextStyle::caption, screen->font()));
    m_columnLayout->addWidget(m_count);
    // The search field and the count line stand already, the stack does not: rows added here land
    // between the count line and the list.
    if (parts.underCount)
        parts.underCount(*this);

    m_stack = new QStackedWidget(column);
    // `content` is the one hook that must be set: it is called without a check, and an empty
    // function would throw. Its widget has to be added first, because `showMessage` returns to the
    // content by index 0.
    m_stack->addWidget(parts.content(m_stack));
    m_message = new TextLabel(m_stack);
    m_message->setObjectName(prefix + QStringLiteral("meldung"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_message->setFont(textFont(TextStyle::body, screen->font()));
    m_stack->addWidget(m_message);
    m_columnLayout->addWidget(m_stack, 1);
    // With `beside`, the hook has to put the parentless column into the widget it returns, since
    // only that widget enters the page here.
    pageRow->addWidget(parts.beside ? parts.beside(*this, column) : column, 1);
    m_body->seiteSetzen(m_page);

    // `menu` is null in TV mode, so the connection to it belongs inside this branch.
    if (!tv) {
        // The drawer lies over the whole screen, toolbar included, and can open while the list still loads.
        m_drawer = new SideDrawer(m_sidebar, screen);
        QObject::connect(menu, &QPushButton::clicked, m_drawer, &SideDrawer::oeffnen);
    }
}

QPushButton *ListScreenFrame::addToolbarButton(const QString &name, MaterialSymbol symbol)
{
    QPushButton *button = flatButton(name, symbol, m_toolbar);
    addToToolbar(button);
    return button;
}

void ListScreenFrame::addToToolbar(QWidget *part)
{
    // The row holds the ring rather than the part itself. Order follows the calls: a part added by
    // the toolbar hook comes before the reload.
    m_toolbarRow->addWidget(new FocusRing(part, m_toolbar));
}

void ListScreenFrame::registerFocus(QWidget *appBar)
{
    TvFocusRegistry::registerAppBar(m_area, appBar);
    TvFocusRegistry::registerSearch(m_area, m_search->focusStop());
}

// Needs the same `appBar` as the registration, and the search field must still exist, as its focus
// stop identifies the entry.
void ListScreenFrame::unregisterFocus(QWidget *appBar)
{
    TvFocusRegistry::unregisterAppBar(m_area, appBar);
    TvFocusRegistry::unregisterSearch(m_area, m_search->focusStop());
}

// The constructor leaves these texts empty, so the screen calls this after building and again
// after a language change.
void ListScreenFrame::setTexts(const L &l, const QString &title, const QString &searchHint)
{
    m_title->setText(title);
    m_reload->setToolTip(l.liveReload());
    m_search->editor()->setPlaceholderText(searchHint);
}

// An empty string still counts as a message and shows a blank page; only `std::nullopt` brings the
// content back.
void ListScreenFrame::showMessage(const std::optional<QString> &text)
{
    if (!text) {
        m_stack->setCurrentIndex(0);
        return;
    }
    m_message->setText(*text);
    m_stack->setCurrentWidget(m_message);
}

CategorySidebarInputs
ListScreenFrame::columnInputs(int count, QList<VodCategory> categories, std::optional<QString> selected,
                              std::function<void(const std::optional<QString> &)> select) const
{
    CategorySidebarInputs in;
    in.area = m_area;
    in.itemCount = count;
    in.categories = std::move(categories);
    in.selectedId = std::move(selected);
    // The weak pointer is null in TV mode and after the drawer is gone, so the choice then goes
    // straight to `select`, which must be set.
    in.onSelect = [drawer = QPointer<SideDrawer>(m_drawer), select = std::move(select)](
                      const std::optional<QString> &id) {
        if (drawer)
            drawer->schliessen();
        select(id);
    };
    return in;
}

std::function<void()> ListScreenFrame::closingDrawer(std::function<void()> fn) const
{
    return [drawer = QPointer<SideDrawer>(m_drawer), fn = std::move(fn)] {
        if (drawer)
            drawer->schliessen();
        fn();
    };
}

// The registry is asked last, so the focus can enter the content only for Down pressed inside the
// search field. On false the event is untouched and the caller handles it further.
bool ListScreenFrame::downFromSearch(QKeyEvent *event)
{
    QWidget *focus = QApplication::focusWidget();
    if (event->key() == Qt::Key_Down && focus && m_search->isAncestorOf(focus) &&
        TvFocusRegistry::enterContentArea(m_area)) {
        event->accept();
        return true;
    }
    return false;
}

// The result decides whether the toolbar accepts the key.
bool ListScreenFrame::downFromToolbar()
{
    // The search field lies under the toolbar, as Up from the field reaches the toolbar.
    return FocusNode(m_search->focusStop()).requestFocus();
}

// More than a query: a language change also rebuilds the error view, so call it once per event.
bool ListScreenFrame::needsRebuild(const QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        m_body->fehlerNeuBauen(); // in the new language
    return event->type() == QEvent::LanguageChange || event->type() == QEvent::ParentChange;
}

} // namespace tolvek
