#pragma once

#include "features/shared/category_sidebar.h"
#include "features/shared/lade_stapel.h"
#include "features/shared/material_symbol.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QEvent;
class QHBoxLayout;
class QKeyEvent;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace tolvek {

class Clock;
class L;
class Scheduler;
class SideDrawer;
class TvTextField;

/// The frame of an area's list screen (the live channels, the films, the series), built into the screen: a toolbar
/// (in pointer mode the drawer's menu button, the title, the screen's own buttons, a reload), and a body that shows a
/// progress ring, the error view with a retry, or the page: the category column (beside the content in TV mode, in
/// a side drawer otherwise), the search field, the count line and a stack of the content and the centred message
/// of an empty list. The parts are named after the area ("live-suche", "vod-anzahl"). The screen's own parts are
/// made by its hooks while the frame is built, so that Tab reaches everything in the order it stands.
class ListScreenFrame
{
public:
    struct Parts
    {
        /// Leads the parts' names; the column, the content and the top bar belong to it.
        QString area;
        /// A magnifier at the start of the search field.
        bool searchIcon = false;
        /// Adds the screen's buttons between the title and the reload (`addToolbarButton`, `addToToolbar`).
        std::function<void(ListScreenFrame &)> toolbar;
        /// Adds the screen's rows under the count line (children of `column`, into `columnLayout`).
        std::function<void(ListScreenFrame &)> underCount;
        /// The content: the stack's first page, shown unless the message is.
        std::function<QWidget *(QStackedWidget *stack)> content;
        /// Takes the column of the search field, the count line and the stack, made without a parent, and answers
        /// what fills the page beside the category column; unset, the column itself does.
        std::function<QWidget *(ListScreenFrame &, QWidget *column)> beside;
    };

    ListScreenFrame(QWidget *screen, Parts parts, Scheduler &scheduler, Clock &clock);
    ListScreenFrame(const ListScreenFrame &) = delete;
    ListScreenFrame &operator=(const ListScreenFrame &) = delete;

    /// A flat toolbar button with `symbol`, named `name`, added after the toolbar's buttons so far.
    QPushButton *addToolbarButton(const QString &name, MaterialSymbol symbol);
    /// Adds `part` (a child of `toolbar()`) with its focus ring after the toolbar's buttons so far.
    void addToToolbar(QWidget *part);

    QWidget *toolbar() const { return m_toolbar; }
    QPushButton *reloadButton() const { return m_reload; }
    /// The loaded page, inside the body.
    QWidget *page() const { return m_page; }
    CategorySidebar *sidebar() const { return m_sidebar; }
    TvTextField *search() const { return m_search; }
    QLabel *countLine() const { return m_count; }
    /// The column of the search field, the count line and the stack, and its layout.
    QWidget *column() const { return m_column; }
    QVBoxLayout *columnLayout() const { return m_columnLayout; }
    /// The centred text shown instead of the content.
    QLabel *message() const { return m_message; }
    /// The pointer mode's drawer around the category column; null in TV mode.
    SideDrawer *drawer() const { return m_drawer; }

    /// Makes `appBar` and the search field the area's targets of the remote's moves up.
    void registerFocus(QWidget *appBar);
    /// Takes only these entries back: a newer screen of the area may have registered its own meanwhile.
    void unregisterFocus(QWidget *appBar);

    /// The title, the reload's tip and the search field's hint.
    void setTexts(const L &l, const QString &title, const QString &searchHint);
    /// Shows `text` instead of the content, or the content when `text` is none.
    void showMessage(const std::optional<QString> &text);

    /// The column's inputs for the area: `count` entries beside it, `categories`, `selected` marked; a choice
    /// closes the drawer, then goes to `select`.
    CategorySidebarInputs columnInputs(int count, QList<VodCategory> categories, std::optional<QString> selected,
                                       std::function<void(const std::optional<QString> &)> select) const;
    /// `fn` after the drawer, where there is one, closed: every action of the drawer closes it first.
    std::function<void()> closingDrawer(std::function<void()> fn) const;

    /// Down from the search field enters the content, as up from its top reaches the field; true (and the key
    /// accepted) when it did.
    bool downFromSearch(QKeyEvent *event);
    /// Whether `event` asks for the texts and the build anew (a language or a parent change); the error view of a
    /// language change is built again in the new language.
    bool needsRebuild(const QEvent *event);

    /// Shows the body as `state` stands: the progress ring, the failure with a retry that reloads, or the page;
    /// true when it shows the page.
    template <typename State>
    bool showBody(State *state)
    {
        switch (state->stand()) {
        case State::Stand::laedt:
            m_body->laedt();
            return false;
        case State::Stand::fehler:
            m_body->fehler(state->fehler(), [guard = QPointer<State>(state)] {
                if (guard)
                    guard->reload();
            });
            return false;
        case State::Stand::geladen:
            break;
        }
        m_body->seite();
        return true;
    }

private:
    /// Down from the toolbar to the search field; true when the focus moved.
    bool downFromToolbar();

    const QString m_area;
    QWidget *m_toolbar;
    QHBoxLayout *m_toolbarRow;
    QLabel *m_title;
    QPushButton *m_reload;
    LadeStapel *m_body;
    QWidget *m_page;
    CategorySidebar *m_sidebar;
    TvTextField *m_search;
    QWidget *m_column;
    QVBoxLayout *m_columnLayout;
    QLabel *m_count;
    QStackedWidget *m_stack;
    QLabel *m_message;
    SideDrawer *m_drawer = nullptr;
};

} // namespace tolvek
