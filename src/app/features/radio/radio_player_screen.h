#pragma once

#include "core/models/radio_station.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;

namespace tolvek {

class LadeRing;
class PlayerController;
class RadioPlayerState;
class TextLabel;

/// Makes the player a radio page plays through; the program's own is the media engine, live, with titles.
using RadioSpielerFabrik = std::function<std::unique_ptr<PlayerController>()>;

/// The page that plays one station of a list: its icon, name and details, the now-playing title or why there is
/// none, and the previous and next station. The station block ("radio-inhalt") takes the focus; arrow left and right
/// change the station from there. Closing the page stops the sound.
class RadioPlayerScreen : public QWidget
{
    Q_OBJECT
public:
    RadioPlayerScreen(QList<RadioStation> stations, int start, QWidget *parent = nullptr,
                      RadioSpielerFabrik fabrik = {});
    ~RadioPlayerScreen() override;

    RadioPlayerState *state() const { return m_state; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void aufbauen();
    void listeUmschalten();

    RadioPlayerState *m_state;
    QWidget *m_inhalt;
    TextLabel *m_titel;
    QPushButton *m_listeKnopf;
    QWidget *m_icon;
    TextLabel *m_name;
    TextLabel *m_untertitel;
    TextLabel *m_status;
    LadeRing *m_ring;
    QPushButton *m_voriger;
    QPushButton *m_naechster;
    bool m_gestartet = false;
};

} // namespace tolvek
