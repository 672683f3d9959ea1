#pragma once

namespace tolvek {

/// Keeps stock widgets inside a `TvFocusScope` from swallowing arrow keys that the screen's own key handlers
/// need (inside a `FocusWrap` as well). Qt's widgets use arrows for themselves: buttons move the Tab focus, scroll
/// areas scroll when a child did not take the key, combo boxes change their item, sliders and line edits move even at
/// their ends. Inside a scope such an arrow is ignored for that widget and passes on to its parents, except where the
/// widget moves along the arrow and is not yet at its end (a slider's value, a line edit's cursor). Item views keep
/// their own handling: they already pass an arrow on at the edge of the list.
class ArrowKeyGuard
{
public:
    /// Installs the guard as an application event filter; later calls do nothing.
    static void install();
};

} // namespace tolvek
