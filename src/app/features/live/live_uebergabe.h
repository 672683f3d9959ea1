#pragma once

#include "core/models/live_channel.h"

#include <QPointer>
#include <QString>
#include <QWidget>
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
    /// The preview's video view of `player`, hidden, when it had one. The player shows it instead of a view of its
    /// own: the engine's picture goes on as it is, where a new view would make the engine set up its video anew.
    QPointer<QWidget> bild;
};

} // namespace tolvek
