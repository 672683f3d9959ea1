#pragma once

#include "core/models/live_channel.h"
#include "features/live/live_player_screen_state.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;

namespace tolvek {

/// The full-screen live player: the picture of `LivePlayerScreenState`, its buffering and error lines and the
/// focus nodes of the controls. Closing the widget closes the player.
class LivePlayerScreen : public QWidget
{
    Q_OBJECT
public:
    LivePlayerScreen(QList<LiveChannel> channels, int startIndex, QList<LiveChannel> allChannels,
                     QWidget *parent = nullptr, LivePlayerUmgebung umgebung = {});

    LivePlayerScreenState &state() { return *m_state; }
    /// The scope of the bars; it cannot take the focus itself and traversal skips it.
    QWidget *barsNode() const { return m_bars; }
    QWidget *pauseNode() const { return m_pause; }
    /// Takes the screen's keys.
    QWidget *videoNode() const { return m_video; }
    /// The quality badge; shown while the channel has more than one variant.
    QPushButton *qualityBadge() const { return m_badge; }

    /// Opens the sheet of the channel's quality variants.
    void showVariantPicker();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void videoEinsetzen();
    void zeigen();

    LivePlayerScreenState *m_state;
    QWidget *m_video;
    QWidget *m_bars;
    QWidget *m_pause;
    QPointer<QWidget> m_bild;
    QLabel *m_puffer;
    QLabel *m_fehler;
    QPushButton *m_badge;
};

} // namespace tolvek
