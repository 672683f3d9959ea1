#pragma once

#include "core/models/vod_category.h"
#include "features/shared/tv_focus_scope.h"

#include <QList>
#include <QPointer>
#include <functional>
#include <optional>

class QListView;
class QLabel;

namespace tolvek {

class CategoryRules;
class CategoryRowModel;
class Clock;
class Scheduler;

/// What a screen hands its category column; the column keeps no data of its own.
struct CategorySidebarInputs
{
    /// A special view's row: present when `onTap` is set.
    struct Special
    {
        std::function<void()> onTap;
        std::function<std::optional<int>()> count;
        bool active = false;
    };

    /// Entries the content beside the column shows; above 1000 the focus preview is off.
    std::optional<int> itemCount;
    QList<VodCategory> categories;
    std::optional<QString> selectedId;
    /// Called with a category id, or none for "all".
    std::function<void(const std::optional<QString> &)> onSelect;
    Special neu;
    Special resume;
    Special gemerkt;
    std::function<void()> onGuide;
    std::function<void()> onSport;
    Special fav;
    Special fav18;
    QString area;
    /// The "all" row's label; empty: the kit's own ("All").
    QString allLabel;
    /// Columns of fixed entries have no "all" row.
    bool withAll = true;
    /// A fixed width also lets the column shrink to a strip while the focus is elsewhere.
    std::optional<double> width;
};

/// The left category column of the list screens: fixed rows for the special views, one row per category, in
/// one list view with rows of 56 pixels. In TV mode it previews the category the focus rests on, throttles
/// held arrows to three rows per 200 ms and hands the focus to the content and the rail; with a width it
/// shrinks to a 44-pixel strip while the focus is elsewhere. Its scope is labelled "category-root".
class CategorySidebar : public TvFocusScope
{
    Q_OBJECT
public:
    static constexpr int kStripWidth = 44;

    explicit CategorySidebar(CategorySidebarInputs inputs, QWidget *parent = nullptr,
                             Scheduler *scheduler = nullptr, Clock *clock = nullptr);
    ~CategorySidebar() override;

    /// The screen's rebuild with a new selection, flags or categories; the area stays as created.
    void setInputs(CategorySidebarInputs inputs);

    bool isCollapsed() const { return m_collapsed; }
    QListView *list() const { return m_list; }
    /// Row keys in order: "guide", "fav", "fav18", "resume", "gemerkt", "alle", "neu", "cat:<id>" …, "sport".
    QStringList rowKeys() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    bool enter();
    bool einstieg();
    bool nachRechts();
    void bewege(int direction, int step, bool wrap);
    void springeZu(int index);
    void fokussiere(int index, int attempt);
    void choose(const std::optional<QString> &id);
    void dannInDenInhalt();
    void tap(int row);
    void rowFocused(int row);
    void focusChanged();
    void setCollapsed(bool collapsed);
    void rebuild();
    void logCounts();
    int currentRow() const;
    int rowOf(const QString &key) const;
    bool specialActive() const;

    CategorySidebarInputs m_in;
    const QString m_area;
    Scheduler *m_scheduler;
    CategoryRules *m_rules;
    CategoryRowModel *m_model;
    QWidget *m_strip;
    QWidget *m_panel;
    QLabel *m_header;
    QListView *m_list;
    std::optional<QString> m_lastKey;
    bool m_collapsed = false;
    bool m_rebuilding = false;
    bool m_emptyLogged = false;
    int m_loggedCount = -1;
};

} // namespace tolvek
