/*
 * Shows the categories of one section and turns ticks, button presses and drops into a change of
 * the model followed by a save to CategoryOrderStore. The constructor builds the page and starts
 * load, which fills the model or shows the error once the loader is done. After that the list
 * drives the work: its pressed signal goes through press to toggle, move or moveEdge, and both
 * moves and drops end in place. Toggling and placing set m_changed, which the destructor reads.
 */
#include "features/settings/category_visibility_screen.h"

#include "core/config/app_settings.h"
#include "core/config/category_order_store.h"
#include "core/utils/detached_task.h"
#include "features/settings/category_visibility_list.h"
#include "features/settings/kategorien_ansicht.h"
#include "features/shared/after_frame.h"
#include "features/shared/focus_node.h"
#include "features/shared/scroll_into_view.h"
#include "features/shared/window_going_away.h"
#include "l10n/app_localizations.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QVBoxLayout>

namespace tolvek {

CategoryVisibilityScreen::CategoryVisibilityScreen(QString section, QString displayName, KategorienLader loader,
                                                   QWidget *parent)
    : SettingsPage(QStringLiteral("category-visibility"), parent), m_section(std::move(section)),
      m_displayName(std::move(displayName)), m_model(new CategoryVisibilityModel(this))
{
    setFocusPolicy(Qt::ClickFocus);
    m_list = new CategoryVisibilityList(this);
    m_list->setObjectName(QStringLiteral("category-visibility-list"));
    m_list->setModel(m_model);
    m_view = new KategorienAnsicht(QStringLiteral("category-visibility"), m_list, this);
    body()->addWidget(m_view);

    connect(m_list, &CategoryVisibilityList::pressed, this, &CategoryVisibilityScreen::press);
    // A dropped row already lies where the pointer let go, so place is told not to scroll.
    connect(m_list, &CategoryVisibilityList::dropped, this, [this](int from, int to) { place(from, to, false); });

    retranslate();
    focusWithFirstFrame(m_list);
    startDetached(load(std::move(loader)));
}

CategoryVisibilityScreen::~CategoryVisibilityScreen()
{
    // The lists elsewhere reload with the new order and visibility once the user is done here, unless the program ends.
    if (m_changed && !windowGoingAway(this)) {
        AppSettings &settings = AppSettings::instance();
        settings.revision.set(settings.revision.value() + 1);
    }
}

// With rows of 64 and a viewport of 640 at offset 200: row 3 starts at 192, and 200 is past 128,
// so the target is 128. Row 12 starts at 768 and needs 896 at the bottom, but only 840 shows, so
// the target is 256. Row 0 gives -64 from any offset of 0 or more.
std::optional<int> CategoryVisibilityScreen::keepVisibleTarget(int offset, int viewport, int row, int rowHeight)
{
    const int top = row * rowHeight;
    if (offset > top - rowHeight)
        return top - rowHeight;
    if (offset + viewport < top + 2 * rowHeight)
        return top + 2 * rowHeight - viewport;
    return std::nullopt;
}

QCoro::Task<> CategoryVisibilityScreen::load(KategorienLader loader)
{
    // The page can be deleted while the loader runs, so no member may be touched after the wait
    // until this pointer is checked.
    const QPointer<CategoryVisibilityScreen> self(this);
    ProviderResult<QList<VodCategory>> result = co_await loader();
    if (!self)
        co_return;
    if (result.error) {
        // Kept in a member so that a language change can fill the error label again.
        m_error = kategorienFehlerText(*result.error);
        retranslate();
        m_view->zeigeFehler();
        co_return;
    }
    const CategoryOrderStore &store = CategoryOrderStore::instance();
    // Hidden categories stay in the list: this is where they are shown again.
    m_model->setCategories(store.applyOrderOnly(m_section, result.value));
    m_model->setHidden(store.hiddenFor(m_section));
    m_view->zeigeListe(this);
}

void CategoryVisibilityScreen::press(int row, int stop)
{
    switch (stop) {
    case CategoryVisibilityList::tick:
        toggle(row);
        break;
    case CategoryVisibilityList::toTop:
        moveEdge(row, true);
        break;
    case CategoryVisibilityList::up:
        move(row, -1);
        break;
    case CategoryVisibilityList::down:
        move(row, 1);
        break;
    case CategoryVisibilityList::toBottom:
        moveEdge(row, false);
        break;
    default:
        break;
    }
}

void CategoryVisibilityScreen::toggle(int row)
{
    const QModelIndex index = m_model->index(row);
    if (!index.isValid())
        return;
    const QString id = index.data(kRowKeyRole).toString();
    // The new state is the opposite of what the row shows, while the set it goes into comes from
    // the store.
    const bool hide = !index.data(CategoryVisibilityModel::kHiddenRole).toBool();
    CategoryOrderStore &store = CategoryOrderStore::instance();
    QSet<QString> hidden = store.hiddenFor(m_section);
    if (hide)
        hidden.insert(id);
    else
        hidden.remove(id);
    m_model->setHidden(std::move(hidden));
    m_changed = true;
    const QPointer<CategoryVisibilityScreen> self(this);
    // The values are passed as parameters because the coroutine keeps its own copies of them;
    // captures would die with the temporary lambda at the end of this statement.
    startDetached([](QPointer<CategoryVisibilityScreen> self, QString section, QString id, bool hide) -> QCoro::Task<> {
        co_await CategoryOrderStore::instance().setHidden(section, id, hide);
        // The store may have taken over a newer state meanwhile; the ticks follow it.
        if (self)
            self->m_model->setHidden(CategoryOrderStore::instance().hiddenFor(section));
    }(self, m_section, id, hide));
}

void CategoryVisibilityScreen::move(int row, int step)
{
    // Up on row 0 gives -1 and down on the last row gives the row count; both are dropped.
    const int to = row + step;
    if (to < 0 || to >= m_model->rowCount())
        return;
    place(row, to, true);
}

void CategoryVisibilityScreen::moveEdge(int row, bool top)
{
    // In an empty list the bottom is -1, which place turns away.
    const int to = top ? 0 : m_model->rowCount() - 1;
    if (to == row)
        return;
    place(row, to, true);
}

// The common end of button moves and drops. `to` counts in the list without the moved row: in A B
// C D, from 1 to 3 gives A C D B. A place outside the list or an unchanged one saves nothing.
void CategoryVisibilityScreen::place(int from, int to, bool scroll)
{
    const int count = m_model->rowCount();
    if (from < 0 || from >= count || to < 0 || to >= count || from == to)
        return;
    m_model->move(from, to);
    // The row may have reached an end where the button just pressed is disabled, so this comes
    // after the model's move.
    m_list->fitStop();
    if (scroll)
        keepVisible(to);
    persistOrder();
}

void CategoryVisibilityScreen::keepVisible(int row)
{
    if (!m_list->isVisible())
        return;
    QScrollBar *bar = m_list->verticalScrollBar();
    const std::optional<int> target =
        keepVisibleTarget(bar->value(), m_list->viewport()->height(), row, CategoryVisibilityList::kRowHeight);
    if (target)
        moveScrollBar(bar, *target, kScrollMs, QEasingCurve::OutCubic);
}

void CategoryVisibilityScreen::persistOrder()
{
    // The ids of hidden categories are saved too, since load leaves them in the model.
    startDetached(CategoryOrderStore::instance().saveOrder(m_section, m_model->ids()));
    m_changed = true;
}

void CategoryVisibilityScreen::changeEvent(QEvent *event)
{
    SettingsPage::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

void CategoryVisibilityScreen::retranslate()
{
    const L t = L::of(this);
    setTitle(t.setbCategoriesForSection(m_displayName));
    m_view->hinweis()->setText(t.setCategoryVisibilityHint());
    m_view->fehler()->setText(t.setbLoadError(m_error));
}

} // namespace tolvek
