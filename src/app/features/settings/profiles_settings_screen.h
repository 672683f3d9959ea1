#pragma once

#include "features/settings/settings_page.h"

#include <QCoro/QCoroTask>
#include <QList>

#include <memory>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace tolvek {

class LadeRing;
class ProfilZeile;
struct Profile;

/// The settings page of every profile of the installation: one card per profile that opens its detail page and,
/// while there are two or more, deletes it on all devices; a card that adds a profile; and a card that syncs by
/// hand and offers the profiles found in the user's other vaults for import. It holds no data of its own: the
/// cards are drawn anew from the profile store after every change.
class ProfilesSettingsScreen : public SettingsPage
{
    Q_OBJECT
public:
    explicit ProfilesSettingsScreen(QWidget *parent = nullptr);
    ~ProfilesSettingsScreen() override;

    /// A manual sync is running: the sync card shows a ring and does nothing when chosen.
    bool busy() const { return m_busy; }

protected:
    void changeEvent(QEvent *event) override;

private:
    QCoro::Task<> refresh();
    QCoro::Task<> addProfile();
    QCoro::Task<> deleteFromList(std::shared_ptr<Profile> profile);
    QCoro::Task<> syncNow();
    QCoro::Task<> openDetail(std::shared_ptr<Profile> profile);
    /// The profile cards from the store; the focus stays on the card (and control) it was on, or moves to the card
    /// that took a deleted one's place; with `fokusHolen` also when it is elsewhere now.
    void redraw(bool fokusHolen = false);
    /// Notes where the focus is when it is on a card.
    void merkeFokus(QWidget *fokus);
    void setBusy(bool busy);
    void retranslate();
    /// The number of live profiles.
    static int profileCount();

    QWidget *m_karten;
    QVBoxLayout *m_kartenSpalte;
    ProfilZeile *m_add;
    ProfilZeile *m_sync;
    QLabel *m_syncSymbol;
    LadeRing *m_ring;
    bool m_busy = false;

    /// The card control that had the focus last: its profile, whether it was the delete button, the card's place.
    struct KartenFokus
    {
        QString id;
        bool loeschen = false;
        int karte = 0;
    };
    std::optional<KartenFokus> m_fokus;
    QMetaObject::Connection m_fokusVerbindung;
};

} // namespace tolvek
