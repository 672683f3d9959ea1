#pragma once

#include "player/player_tracks.h"

#include <QPointer>
#include <QWidget>

class QActionGroup;
class QMenu;
class QToolButton;

namespace tolvek {

class PlayerController;

/// The audio-track and subtitle menus of a player: two buttons ("track-audio", "track-untertitel"), each in a
/// focus ring, whose menus list the tracks the player last reported (none until its first report). Choosing an
/// entry asks the player to switch; the check marks follow only when the player reports its tracks again.
class TrackMenus : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kEntryHeight = 48;
    static constexpr int kSymbolSize = 24;

    explicit TrackMenus(PlayerController *player, QWidget *parent = nullptr);

    QToolButton *audioButton() const { return m_audioButton; }
    QToolButton *subtitleButton() const { return m_subtitleButton; }
    QMenu *audioMenu() const { return m_audioMenu; }
    QMenu *subtitleMenu() const { return m_subtitleMenu; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void rebuild();
    void addChoice(QMenu *menu, QActionGroup *group, const QString &text, const QString &value);
    void showSelection();
    void choose(bool audio, const QString &value);

    QPointer<PlayerController> m_player;
    PlayerTracks m_tracks;
    QToolButton *m_audioButton;
    QToolButton *m_subtitleButton;
    QMenu *m_audioMenu;
    QMenu *m_subtitleMenu;
    QActionGroup *m_audioGroup;
    QActionGroup *m_subtitleGroup;
};

} // namespace tolvek
