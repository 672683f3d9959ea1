#pragma once

#include <QPointer>
#include <QWidget>

class QSlider;
class QToolButton;

namespace tolvek {

class PlayerController;

/// The volume button ("volume-knopf") and slider ("volume-regler") of a player. It starts at the stored player
/// volume without pushing it to the player (the screens set the player's volume themselves). The button mutes
/// and restores; a drag is applied at every step and stored once when it ends; each other change of the slider
/// (an arrow key, a click beside the handle) is applied and stored at once.
class VolumeControl : public QWidget
{
    Q_OBJECT
public:
    enum class Symbol { muted, low, high };

    explicit VolumeControl(PlayerController *player, QWidget *parent = nullptr);

    double volume() const { return m_volume; }
    Symbol symbol() const;
    QToolButton *button() const { return m_button; }
    QSlider *slider() const { return m_slider; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void apply(double value, bool persist);
    void toggleMute();
    void refresh();

    QPointer<PlayerController> m_player;
    double m_volume;
    double m_beforeMute = 100;
    QToolButton *m_button;
    QSlider *m_slider;
};

} // namespace tolvek
