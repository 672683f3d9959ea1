#pragma once

#include "features/settings/kategorien_lader.h"
#include "features/settings/settings_page.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace tolvek {

class CategoryVisibilityList;
class CategoryVisibilityModel;
class KategorienAnsicht;

/// Orders and hides the categories of one section ("live", "vod" or "series") of the active profile. The list is
/// built once from the provider's categories in the stored order; every tick and move is saved at once, and
/// leaving the screen after a change raises the settings revision once, so that the lists reload.
class CategoryVisibilityScreen : public SettingsPage
{
    Q_OBJECT
public:
    /// How long a moved row takes to glide back into view.
    static constexpr int kScrollMs = 180;

    /// `loader` runs once, when the screen is made.
    CategoryVisibilityScreen(QString section, QString displayName, KategorienLader loader, QWidget *parent = nullptr);
    ~CategoryVisibilityScreen() override;

    /// Where the list scrolls after a row moved to place `row`, so that one row above or below it shows: none
    /// when it shows already. `offset` and `viewport` in pixels, rows `rowHeight` high; not yet clamped.
    static std::optional<int> keepVisibleTarget(int offset, int viewport, int row, int rowHeight);

    CategoryVisibilityList *list() const { return m_list; }
    CategoryVisibilityModel *model() const { return m_model; }

protected:
    void changeEvent(QEvent *event) override;

private:
    QCoro::Task<> load(KategorienLader loader);
    void press(int row, int stop);
    void toggle(int row);
    /// `move` by `step` places; `moveEdge` to the top or bottom.
    void move(int row, int step);
    void moveEdge(int row, bool top);
    void place(int from, int to, bool scroll);
    void keepVisible(int row);
    void persistOrder();
    void retranslate();

    QString m_section;
    QString m_displayName;
    QString m_error;
    bool m_changed = false;
    CategoryVisibilityModel *m_model;
    CategoryVisibilityList *m_list;
    KategorienAnsicht *m_view;
};

} // namespace tolvek
