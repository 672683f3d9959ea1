#pragma once

#include "core/models/epg_entry.h"
#include "core/models/live_channel.h"
#include "features/live/epg_guide_layout.h"
#include "features/live/live_player_screen_state.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QToolButton;

namespace tolvek {

class Clock;
class EpgGuideGrid;
class EpgRepository;

/// What the guide works with; empty fields take the program's own.
struct EpgGuideUmgebung
{
    Clock *clock = nullptr;
    EpgRepository *epg = nullptr;
    /// Handed to the live player the guide opens.
    LivePlayerUmgebung player;
    /// Set by a live player that opened the guide over itself: "Watch channel" hands it the channel, instead of
    /// opening a second player.
    std::function<void(const LiveChannel &)> ansehen;
};

/// The programme-guide grid of the live channels: one row per channel from the hour before the current one for
/// 27 hours, a red line at the time it was opened, the details of a programme with watching and recording, and a
/// search over the programme titles of all channels. Back leaves it.
class EpgGuideScreen : public QWidget
{
    Q_OBJECT
public:
    /// The rows start with the channel of `streamId` (the player passes its own), then follow the list round.
    explicit EpgGuideScreen(QList<LiveChannel> channels, std::optional<qint64> streamId = std::nullopt,
                            QWidget *parent = nullptr, EpgGuideUmgebung umgebung = {});

    /// The rows' channels in order.
    const QList<LiveChannel> &channels() const { return m_channels; }
    std::optional<qint64> streamId() const { return m_streamId; }
    EpgGuideGrid *grid() const { return m_grid; }
    QToolButton *searchButton() const { return m_search; }

    /// The details sheet of a programme of row `row`.
    QCoro::Task<> openProgramme(int row, EpgEntry entry);
    /// Plays the channel of row `row` in the live player, zapping through the guide's channels.
    void watch(int row);
    /// Asks for a title and searches the guide for it.
    QCoro::Task<> searchProgrammes();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    QCoro::Task<> record(QPointer<QWidget> sheet, int row, EpgEntry entry);
    void jumpTo(int row, const EpgEntry &entry);

    QList<LiveChannel> m_channels;
    std::optional<qint64> m_streamId;
    EpgGuideUmgebung m_umgebung;
    Clock *m_clock;
    EpgRepository *m_epg;
    QLabel *m_title;
    QToolButton *m_search;
    EpgGuideGrid *m_grid;
};

} // namespace tolvek
