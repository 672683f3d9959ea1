#pragma once

#include <QString>

#include <optional>

namespace tolvek {

/// What a key does in the full-screen player. The value's name is its key in the stored key map.
enum class PlayerAction { playPause, seekBack, seekForward, showControls, exitFullscreen };

/// "playPause", "seekBack", "seekForward", "showControls" or "exitFullscreen".
QString playerActionName(PlayerAction action);

/// Maps the keys the full-screen player receives to its actions: each action has built-in keys, and the user may
/// teach one more per action on the controls screen (the setting "keymap"). Keys are logical key codes.
class KeyBindings
{
public:
    /// The taught keys first, in stored order, then the built-in ones in action order: a taught key takes over
    /// whatever that key did before, while the taught action keeps its built-in keys.
    static std::optional<PlayerAction> actionFor(int key);
    /// The labels of the action's built-in keys, joined with ", "; blank labels (Space) are left out.
    static QString defaultLabelFor(PlayerAction action);
    /// The label of the action's taught key; none without one.
    static std::optional<QString> customLabelFor(PlayerAction action);
    /// The key's label, or "Taste 0x" with its code in hexadecimal when it has none.
    static QString labelForKeyId(int code);
};

} // namespace tolvek
