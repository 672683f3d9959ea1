#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace tolvek {

class LadeRing;
class SerienSpieler;
class VollbildZurueck;

/// The picture of the series page's episode player ("video", the focus node of full screen): the engine's view
/// on black, a spinner while it buffers, the player's error over the picture, near an episode's end the
/// next-episode button ("naechste-folge") at the bottom right, and in full screen the back bar
/// ("vollbild-zurueck") with the episode's title at the top.
class SerienVideo : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kRand = 24;

    SerienVideo(SerienSpieler &spieler, QWidget *parent = nullptr);

    /// Follows the player: spinner, error, next-episode button, and the back bar in full screen.
    void auffrischen();
    VollbildZurueck *zurueckLeiste() const { return m_zurueck; }
    QPushButton *naechsteFolgeKnopf() const { return m_naechste; }

signals:
    void naechsteFolgeGedrueckt();
    /// The back bar's button: leave full screen.
    void zurueck();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void anordnen();

    SerienSpieler &m_spieler;
    QWidget *m_bild = nullptr;
    LadeRing *m_ring;
    QLabel *m_fehler;
    QWidget *m_naechsteRing;
    QPushButton *m_naechste;
    VollbildZurueck *m_zurueck;
};

} // namespace tolvek
