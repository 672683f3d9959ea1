#pragma once

namespace tolvek {

/// Keeps the display awake while at least one holder wants it, through the host's screen-saver
/// inhibition. Holders are counted because the host keeps a single inhibition for the whole process.
class KeepAwake
{
public:
    static void halten();
    static void loslassen();
    static int halter();
};

} // namespace tolvek
