#pragma once

#include "core/models/vod_category.h"
#include "features/settings/kategorien_lader.h"
#include "features/settings/settings_page.h"

#include <QCoro/QCoroTask>
#include <QList>

#include <memory>

class QPushButton;

namespace tolvek {

class KategorieHakenModell;
class KategorienAnsicht;
class ZeilenListe;
struct Profile;

/// Ticks the categories of one section ("live", "vod" or "series") that a kids profile may see. Adult categories
/// are not listed at all; a button ticks the child-friendly ones by their names. Every tick is saved at once, and
/// leaving the page after a change raises the settings revision once, so that every list applies the new filter.
class KidsCategoriesScreen : public SettingsPage
{
    Q_OBJECT
public:
    static constexpr int kZeilenHoehe = 48;

    /// `title` is the section's display name; `loader` runs once, when the page is made.
    KidsCategoriesScreen(std::shared_ptr<Profile> profile, QString section, QString title, KategorienLader loader,
                         QWidget *parent = nullptr);
    ~KidsCategoriesScreen() override;

    /// Whether the suggestion ticks a category of this name.
    static bool kindgerecht(const QString &name);

    /// The categories listed, in their order.
    QList<VodCategory> shown() const;

protected:
    void changeEvent(QEvent *event) override;

private:

    QCoro::Task<> laden(KategorienLader loader);
    void toggle(const QString &id, bool on);
    void applySuggestions(const QList<VodCategory> &shown);
    /// The profile's allowed list of the section as it is now, for the ticks.
    QStringList erlaubt() const;
    /// Writes the profile after `aendern` changed its list of the section (created empty when absent).
    void schreiben(const std::function<void(QStringList &liste)> &aendern);
    void retranslate();

    // Looked up by id at each change, so that a profile deleted meanwhile is not written again.
    QString m_profileId;
    QString m_profileName;
    QString m_section;
    QString m_title;
    QString m_fehler;
    bool m_geaendert = false;
    KategorieHakenModell *m_modell;
    ZeilenListe *m_liste;
    KategorienAnsicht *m_ansicht;
    QPushButton *m_vorschlag;
};

} // namespace tolvek
