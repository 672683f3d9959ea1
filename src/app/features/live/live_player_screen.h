#pragma once

#include "core/models/live_channel.h"
#include "core/recording/recording_task.h"
#include "features/live/live_aufnahme.h"
#include "features/live/live_player_screen_state.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QToolButton;

namespace tolvek {

class BildschirmWach;
class LaufschriftBand;
class LeistenBlende;
class PlakatBild;

/// The full-screen live player: the picture of `LivePlayerScreenState` with its layers (HDR sign, support
/// marquee, touch area, buffering ring, error line with a retry where the channel's source made no address) and the
/// top and bottom bars, which show on any activity and hide 5 seconds after the last. Keys, mouse buttons, the
/// wheel and swipes zap, leave or show the bars. Closing the widget closes the player.
class LivePlayerScreen : public QWidget
{
    Q_OBJECT
public:
    /// Height kept free for the top and the bottom bar by the touch area while the bars show.
    static constexpr int kObenFrei = 96;
    static constexpr int kUntenFrei = 130;
    /// The top-left corner in which a left click leaves while the bars show.
    static constexpr int kEcke = 96;
    static constexpr qint64 kSnackMs = 2'000;

    LivePlayerScreen(QList<LiveChannel> channels, int startIndex, QList<LiveChannel> allChannels,
                     QWidget *parent = nullptr, LivePlayerUmgebung umgebung = {});
    ~LivePlayerScreen() override;

    LivePlayerScreenState &state() { return *m_state; }
    /// The scope of the bars; it cannot take the focus itself and traversal skips it.
    QWidget *barsNode() const { return m_bars; }
    QWidget *topBar() const { return m_oben; }
    QWidget *bottomBar() const { return m_unten; }
    QToolButton *pauseNode() const { return m_pause; }
    /// Takes the screen's keys.
    QWidget *videoNode() const { return m_video; }
    /// Where taps show the bars and swipes zap.
    QWidget *touchArea() const { return m_beruehrung; }
    /// The quality badge; shown while the channel has more than one variant.
    QPushButton *qualityBadge() const { return m_badge; }
    QToolButton *restartButton() const { return m_neustart; }
    QToolButton *recordButton() const { return m_aufnahme; }
    /// "REC <megabytes> MB" while the screen's recording runs.
    QWidget *recordingBadge() const { return m_recZeichen; }
    RecordingTask *recording() const { return m_state->aufnahme().recording(); }

    /// Opens the sheet of the channel's quality variants.
    void showVariantPicker();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void videoEinsetzen();
    void zeigen();
    void anordnen();
    void logoSetzen();
    bool onKey(QKeyEvent *event);
    bool onPress(QMouseEvent *event);
    bool barsHaveFocus() const;
    void back();
    /// The programme guide over the player, which stops meanwhile; "Watch channel" there tunes this player.
    QCoro::Task<> openEpgGuide();
    void snack(const QString &text);
    QCoro::Task<> restartProgramme();
    QCoro::Task<> onRecordPressed();
    QCoro::Task<> aufnahmeStarten();
    QCoro::Task<> aufnahmeBeenden();

    LivePlayerScreenState *m_state;
    BildschirmWach *m_wach;
    QWidget *m_video;
    LaufschriftBand *m_band;
    QWidget *m_beruehrung;
    QWidget *m_puffer;
    QLabel *m_fehler;
    /// Under the message of a source that made no address: tunes the channel again.
    QPushButton *m_nochmal;
    QWidget *m_bars;
    QWidget *m_oben;
    QWidget *m_unten;
    LeistenBlende *m_obenBlende;
    LeistenBlende *m_untenBlende;
    QToolButton *m_zurueck;
    QWidget *m_logoPlatz;
    QPointer<PlakatBild> m_logo;
    QString m_logoAdresse;
    QLabel *m_titel;
    QLabel *m_epgJetzt;
    QLabel *m_epgDanach;
    QToolButton *m_pause;
    QToolButton *m_neustart;
    QToolButton *m_live;
    QToolButton *m_aufnahme;
    QPushButton *m_badge;
    QWidget *m_recZeichen;
    QLabel *m_recText;
    QPointer<QWidget> m_bild;
    bool m_verlassen = false;
    /// What the last update showed, so that fonts, symbols and style sheets change only with it.
    std::optional<bool> m_gezeigtPausiert;
    std::optional<bool> m_gezeigtNimmtAuf;
    std::optional<bool> m_gezeigtMitEpg;
    std::optional<bool> m_gezeigtFehler;
};

} // namespace tolvek
