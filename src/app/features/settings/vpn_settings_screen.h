#pragma once

#include "core/vpn/vpn_profile.h"
#include "features/settings/settings_page.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>

#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tolvek {

class LadeRing;
class SettingsRow;

/// The VPN settings: whether the VPN is used and connects at start, how the access to connect is chosen, and up to
/// three accesses, added and edited in a dialog. It shows the device's outgoing address and measures it again on
/// request; it never connects itself. Each change is saved at once and the page is rebuilt from the store.
class VpnSettingsScreen : public SettingsPage
{
    Q_OBJECT
public:
    explicit VpnSettingsScreen(QWidget *parent = nullptr);

protected:
    void changeEvent(QEvent *event) override;

private:
    void aufbauen();
    void aussenZeile();
    void profileBauen();
    QWidget *profilKarte(const VpnProfile &profil, int stelle);
    QCoro::Task<> speichern(std::optional<bool> enabled, std::optional<bool> autoConnect, std::optional<VpnMode> mode,
                            std::optional<QString> fixedId);
    QCoro::Task<> loeschen(QString id);
    QCoro::Task<> bearbeiten(std::optional<VpnProfile> profil);

    QLabel *m_hinweis;
    QLabel *m_aussen;
    QPushButton *m_messen;
    LadeRing *m_ring;
    SettingsRow *m_nutzen;
    SettingsRow *m_auto;
    QLabel *m_auswahlKopf;
    QList<SettingsRow *> m_modi;
    QLabel *m_kontenKopf;
    QWidget *m_kontenFlaeche;
    QVBoxLayout *m_konten;
    QPushButton *m_neu;
    QLabel *m_nord;
};

} // namespace tolvek
