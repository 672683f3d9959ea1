#pragma once

namespace tolvek {

/// The remote's OK keys press whatever control has the focus, application-wide: a key-down of Select, Enter,
/// Numpad Enter or Space on a focused, enabled button clicks it, and on a focused item view activates its current
/// row. Key repeats of a held key press nothing again. Qt's buttons take only Space by themselves, and a dialog's
/// Enter goes to its default button; this rule replaces both for the focused control.
class OkKeyRule
{
public:
    /// Installs the rule as an application event filter; later calls do nothing.
    static void install();
};

} // namespace tolvek
