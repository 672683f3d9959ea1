#pragma once

#include <QWidget>

class QPushButton;
class QToolButton;

namespace tolvek {

class PlayerFlaeche;
class PlayerLeisteState;
class Scheduler;
class SerienSpieler;
struct PlayerFlaecheHaken;

/// The video area of the series page: the players' shared area (picture, control bar, seek modes, the back bar of
/// full screen) around the episode player, with two controls of its own. The bar's next-episode control shows while
/// there is a next episode and the offer is not switched off; it plays that episode without marking the current
/// one watched. Near an episode's end the next-episode button ("naechste-folge") stands at the bottom right of the
/// picture, above the bar while the bar shows.
class SerienVideo : public QWidget
{
    Q_OBJECT
public:
    /// `haken` holds the page's stop, full-screen and focus actions.
    SerienVideo(SerienSpieler &spieler, PlayerFlaecheHaken haken, Scheduler &scheduler, QWidget *parent = nullptr);

    /// Follows the player: times, states, error, the next-episode controls and the back bar's title.
    void auffrischen();
    PlayerFlaeche &flaeche() const { return *m_flaeche; }
    PlayerLeisteState &leiste() const;
    /// The node "video".
    QWidget *video() const;
    QPushButton *naechsteFolgeKnopf() const { return m_naechste; }

signals:
    /// The next-episode button over the picture: the episode counts as watched and the next one starts.
    void naechsteFolgeGedrueckt();

private:
    void naechsteSpielen();

    SerienSpieler &m_spieler;
    QToolButton *m_leistenNaechste;
    QPushButton *m_naechste;
    QWidget *m_naechsteRing;
    PlayerFlaeche *m_flaeche;
};

} // namespace tolvek
