/*
 * Lists three sections as rows and opens the order screen of the one that is pressed. A section is
 * known by its index, which ties together kSections, the symbols, m_rows and the titles in
 * retranslate(), so all four must keep the same order. open() asks m_quelle for the section's
 * loader, pushes the screen and gives the focus back to the row afterwards.
 */
#include "features/settings/categories_settings_screen.h"

#include "core/utils/detached_task.h"
#include "features/settings/category_visibility_screen.h"
#include "features/settings/settings_row.h"
#include "features/shared/after_frame.h"
#include "features/shared/focus_ring.h"
#include "l10n/app_localizations.h"
#include "root/navigator.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace tolvek {

// An empty `quelle` is replaced here, so open() can call m_quelle without a check.
CategoriesSettingsScreen::CategoriesSettingsScreen(QWidget *parent, KategorienQuelle quelle)
    : SettingsPage(QStringLiteral("categories-settings"), parent),
      m_quelle(quelle ? std::move(quelle) : KategorienQuelle(anbieterKategorien))
{
    setFocusPolicy(Qt::ClickFocus);
    QVBoxLayout *column = nullptr;
    body()->addWidget(scrollingColumn(column));
    m_hint = hintLabel(QStringLiteral("categories-settings-hint"));
    column->addWidget(m_hint);
    const MaterialSymbol symbols[] = {MaterialSymbol::liveTv, MaterialSymbol::movie, MaterialSymbol::subtitles};
    for (int i = 0; i < 3; ++i) {
        auto *row = new SettingsRow(SettingsRow::Art::weiter,
                                    QStringLiteral("categories-%1").arg(QLatin1String(kSections[i])), this, symbols[i]);
        connect(row, &SettingsRow::clicked, this, [this, i] { startDetached(open(i)); });
        column->addWidget(new FocusRing(row, this));
        m_rows << row;
    }
    // Needs all three rows, as it addresses them by fixed index, and gives them the texts that
    // open() later passes on as the screen's name.
    retranslate();
    focusWithFirstFrame(m_rows.front());
}

QCoro::Task<> CategoriesSettingsScreen::open(int section)
{
    // A second OK while the screen is being pushed opens nothing more.
    if (Navigator::instance().top() != this)
        co_return;
    const QString key = QLatin1String(kSections[section]);
    KategorienLader loader = m_quelle(key);
    const QString name = m_rows[section]->text();
    // This page can be destroyed while the pushed screen is open; the rows may be touched after
    // the wait only if it still exists.
    const QPointer<CategoriesSettingsScreen> self(this);
    // The route is made before the wait: g++ 12 destroys a temporary converted inside a co_await twice.
    Navigator::Route route = [key, name, loader](QWidget *parent) {
        return new CategoryVisibilityScreen(key, name, loader, parent);
    };
    co_await Navigator::instance().pushUndWarten(std::move(route));
    if (self)
        m_rows[section]->setFocus(Qt::OtherFocusReason);
}

void CategoriesSettingsScreen::changeEvent(QEvent *event)
{
    SettingsPage::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

void CategoriesSettingsScreen::retranslate()
{
    const L t = L::of(this);
    setTitle(t.unterkategorienTitel());
    m_hint->setText(t.setbCategoriesVisibilityHint());
    m_rows[0]->setText(t.navLive());
    m_rows[1]->setText(t.navMovies());
    m_rows[2]->setText(t.navSeries());
}

} // namespace tolvek
