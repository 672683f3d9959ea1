#pragma once

#include "core/models/episode.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace tolvek {

/// The episode player of the series page, as the page drives it: set up once when the page opens, then told which
/// episode to play. The page shows its error under the video and marks the episode it plays.
class EpisodenSpieler
{
public:
    virtual ~EpisodenSpieler() = default;

    /// Sets the player up; false when it cannot play, `fehler` then says why.
    virtual QCoro::Task<bool> einrichten() = 0;
    /// Starts `folge` at the position the profile remembers.
    virtual QCoro::Task<> spielen(Episode folge) = 0;
    /// The episode in the player; none while nothing is current.
    virtual std::optional<Episode> aktuelleFolge() const = 0;
    /// The player's error text; none while it plays without one.
    virtual std::optional<QString> fehler() const = 0;
};

} // namespace tolvek
