#pragma once

#include "host/host_api.h"

namespace tolvek::runner {

/// Ends the program with App's last saves when its connection to the X display breaks (the X server ends, or another
/// client cuts the connection as "xdotool windowkill" does). Qt's xcb platform warns and then ends the process with
/// exit(1) at once, from the event loop or from inside a drawing call, and the program's own end never runs: no
/// window can close any more. So the first warning given on the interface thread while the connection is broken (Qt's
/// own comes right before its exit) calls App's handler, and the process ends with `kExitCode` after it, before Qt
/// gets to its exit. Every message goes on to the handler installed before. The newest object counts; nothing happens
/// on other platforms.
class EndOnLostDisplay final
{
public:
    static constexpr int kExitCode = 1;

    EndOnLostDisplay();
    /// The message hook stays in the chain, in case a handler installed later passes messages on to it; it only
    /// passes them on itself from now on.
    ~EndOnLostDisplay();

    EndOnLostDisplay(const EndOnLostDisplay &) = delete;
    EndOnLostDisplay &operator=(const EndOnLostDisplay &) = delete;

    /// App writes its handler here (through TolvekHost::displayLostHandler).
    TolvekDisplayLostHandler handler = nullptr;
};

} // namespace tolvek::runner
