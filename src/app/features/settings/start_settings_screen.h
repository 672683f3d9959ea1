#pragma once

#include "features/settings/kategorien_lader.h"
#include "features/settings/settings_page.h"

#include <QCoro/QCoroTask>
#include <QList>

#include <functional>
#include <memory>

class QLabel;

namespace tolvek {

class L;
class SettingsRow;
struct Profile;
struct ProfileLook;

/// Sets up what the start page offers one profile (not necessarily the active one): how far back new arrivals
/// are collected, whether films and series appear, and from which of their categories. Every change is saved at
/// once; the rows read the profile again after each.
class StartSettingsScreen : public SettingsPage
{
    Q_OBJECT
public:
    /// The time windows offered, in hours.
    static constexpr int kFenster[] = {24, 72, 168, 720};

    /// The pickers load from `quelle` ("vod", "series"); empty: from the provider.
    explicit StartSettingsScreen(std::shared_ptr<Profile> profile, QWidget *parent = nullptr,
                                 KategorienQuelle quelle = {});

    /// The summary of a category selection: all categories when empty, else how many are ticked.
    static QString auswahlText(const L &texte, const QStringList &auswahl);

protected:
    void changeEvent(QEvent *event) override;

private:
    void aktualisieren();
    void speichern(ProfileLook look);
    QCoro::Task<> waehleKategorien(bool filme);
    void retranslate();

    std::shared_ptr<Profile> m_profile;
    KategorienQuelle m_quelle;
    QLabel *m_fensterHinweis;
    QList<SettingsRow *> m_fenster;
    SettingsRow *m_filme;
    SettingsRow *m_filmKategorien;
    SettingsRow *m_serien;
    SettingsRow *m_serienKategorien;
    QLabel *m_leerHinweis;
    bool m_waehlt = false;
};

} // namespace tolvek
