#pragma once

#include "core/utils/single_shot.h"
#include "features/live/live_layout.h"
#include "features/live/live_player_screen_state.h"
#include "features/live/live_preview_pane.h"
#include "features/live/live_screen_state.h"
#include "features/shared/list_screen_frame.h"

#include <QCoro/QCoroTask>

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QPushButton;

namespace tolvek {

class Clock;
class EpgRepository;
class LiveChannelList;
class LivePreviewView;
class Scheduler;

/// The live area of the home shell: a toolbar with the programme guide and a reload, the category column, the
/// search field, the count line, the channel list and the preview pane, over the state of one screen
/// (`LiveScreenState`). It loads as soon as it finds its message catalogue; while loading a progress ring shows,
/// after a failure the error view with a retry. In TV mode the category column stands left of the list once
/// loaded; in pointer mode it lives in a side drawer. The layout class follows the full screen on every resize.
class LiveScreen : public QWidget
{
    Q_OBJECT
public:
    explicit LiveScreen(QWidget *parent = nullptr);
    /// How long a row must hold the focus before its channel plays in the preview.
    static constexpr qint64 kFokusVorschauMs = 2'000;
    /// The pause between the preview's stop and the full-screen player.
    static constexpr qint64 kVorDemPlayerMs = 250;
    /// The glide that brings the last watched row to 40 % of the list after the player closed.
    static constexpr int kSprungMs = 250;
    static constexpr double kSprungLage = 0.4;
    /// The live area's number in `activeSection`.
    static constexpr int kLiveBereich = 1;

    /// For tests: the lists' source, the programme-guide store, the timers, the preview's player and the
    /// full-screen player's; the preview and the player take the screen's store and timers where they name none.
    LiveScreen(LiveQuelle quelle, EpgRepository &epg, Scheduler &scheduler, Clock &clock, QWidget *parent = nullptr,
               LivePreviewUmgebung vorschau = {}, LivePlayerUmgebung spieler = {});
    ~LiveScreen() override;

    LiveScreenState *state() const { return m_state; }
    LiveChannelList *list() const { return m_list; }
    CategorySidebar *sidebar() const { return m_rahmen->sidebar(); }
    QLabel *countLine() const { return m_rahmen->countLine(); }
    /// The centred text shown instead of an empty list.
    QLabel *message() const { return m_rahmen->message(); }
    LivePreviewView *vorschau() const { return m_vorschau; }
    /// The preview pane's focus stop ("live-vorschau").
    QWidget *vorschauKnoten() const { return m_vorschauKnoten; }
    LiveLayout layoutClass() const;

    /// A row's tap or OK: the first pick of a channel on a layout with preview plays it there; a pick of the
    /// channel the preview plays, or any pick on a narrow layout, opens the full-screen player at `index`.
    void activate(LiveChannel channel, std::optional<ChannelBundle> bundle, QList<LiveChannel> rows, int index,
                  QList<LiveChannel> all);
    /// Follows `activeSection`: once the live area is no longer shown the preview stops.
    void onSectionChanged();
    /// The row the list jumps to after the player closed, while that jump is still to run or its row exists.
    std::optional<int> sprungIndex() const { return m_sprungIndex; }
    /// The pointer mode's drawer around the category column; null in TV mode.
    SideDrawer *schublade() const { return m_rahmen->drawer(); }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void ersteLadung();
    void aufbauen();
    void texteSetzen();
    void zeilenSetzen();
    void spalteSetzen();
    void vorschauSetzen();
    void layoutPruefen();
    void zurVorschau();
    void zeileFokus(int row);
    void vorschauOeffnen();
    /// Stops the preview for the player, shows the player until it is closed, then brings the preview and the
    /// list back on the channel last watched.
    QCoro::Task<> openPlayer(QList<LiveChannel> list, int index, QList<LiveChannel> all);
    void sprungAusfuehren();
    /// Where the focus goes when the list has no row for it: the content, else the category column, else the
    /// shell's rail.
    void fokusErsatz();
    /// The question after a playlist switch, over the window, after the frame.
    QCoro::Task<> favoritenHinweisZeigen(int total, int present);

    LiveScreenState *m_state;
    Scheduler &m_scheduler;
    const bool m_tv;
    bool m_ersteLadungOffen = true;
    bool m_hinweisOffen = false;
    std::unique_ptr<ListScreenFrame> m_rahmen;
    QPushButton *m_guide;
    LiveChannelList *m_list;
    /// Made and deleted by the screen; the pane only lays it over itself.
    QPointer<QWidget> m_vorschauKnoten;
    LivePreviewView *m_vorschau;
    LiveLayoutBox *m_inhalt;
    LivePlayerUmgebung m_spieler;
    SingleShot m_fokusVorschau;
    std::optional<int> m_sprungIndex;
    bool m_sprungErledigt = true;
};

} // namespace tolvek
