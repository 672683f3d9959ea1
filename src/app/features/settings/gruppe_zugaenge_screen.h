#pragma once

#include "features/settings/settings_page.h"
#include "root/navigator.h"

#include <QCoro/QCoroTask>

class QLabel;
class QVBoxLayout;

namespace tolvek {

class PlaylistEintrag;
class SettingsRow;

/// The settings group of the provider accesses and what depends on them: the box number, the film-metadata add-on,
/// the VPN, one block per stored playlist with its own support conversation, the way into the access editor and
/// where legal playlists are found. It keeps nothing: every card is read anew from the stores, and the group reads
/// them again whenever a page it opened closes, so that the cards show what was changed there.
class GruppeZugaengeScreen : public SettingsPage
{
    Q_OBJECT
public:
    static constexpr qreal kEcke = 12;
    /// How far a playlist's support row stands in from its card.
    static constexpr int kSupportEinzug = 28;

    explicit GruppeZugaengeScreen(QWidget *parent = nullptr);

protected:
    void changeEvent(QEvent *event) override;

private:
    void aufbauen();
    /// Replaces the playlist blocks by those of the stored lines.
    void listen();
    /// Pushes a page, waits until it closes and shows what changed, the focus back on the card named `fokus`.
    QCoro::Task<> oeffnen(Navigator::Route route, QString fokus);
    /// The support conversation of one stored line, whether it is the active one or not.
    QCoro::Task<> supportOeffnen(PlaylistEintrag entry, QString fokus);
    QCoro::Task<> legaleListenZeigen();
    /// Gives the focus to the control named `name` when it is still there.
    void fokusAuf(const QString &name);

    SettingsRow *m_tmdb;
    SettingsRow *m_vpn;
    QLabel *m_kopf;
    QWidget *m_listen = nullptr;
    QVBoxLayout *m_listenPlatz;
    SettingsRow *m_editor;
    SettingsRow *m_legal;
};

} // namespace tolvek
