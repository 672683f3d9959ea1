#pragma once

#include "core/models/live_channel.h"

#include <QString>
#include <memory>

namespace tolvek {

class PlayerController;

/// A stream the preview plays and hands to the full-screen player, which goes on with it without opening it again:
/// no second connection to the provider and no wait for a new first picture.
struct LiveUebergabe
{
    /// Initialised, its stream open and delivering.
    std::shared_ptr<PlayerController> player;
    /// The channel or variant whose stream plays.
    LiveChannel kanal;
    /// The address the stream was opened at.
    QString adresse;
};

} // namespace tolvek
