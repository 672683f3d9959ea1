#pragma once

#include "features/settings/kategorien_lader.h"
#include "features/settings/settings_page.h"

#include <QCoro/QCoroTask>

class QLabel;

namespace tolvek {

class SettingsRow;

/// Chooses the section whose categories the user orders and hides: live channels, films or series, each row
/// opening `CategoryVisibilityScreen` for the active profile.
class CategoriesSettingsScreen : public SettingsPage
{
    Q_OBJECT
public:
    /// The sections, in the order of the rows.
    static constexpr const char *kSections[] = {"live", "vod", "series"};

    /// The sections load from `quelle`; empty: from the provider.
    explicit CategoriesSettingsScreen(QWidget *parent = nullptr, KategorienQuelle quelle = {});

protected:
    void changeEvent(QEvent *event) override;

private:
    QCoro::Task<> open(int section);
    void retranslate();

    KategorienQuelle m_quelle;
    QLabel *m_hint;
    QList<SettingsRow *> m_rows;
};

} // namespace tolvek
