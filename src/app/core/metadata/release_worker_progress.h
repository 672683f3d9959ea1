#pragma once

namespace tolvek {

/// How far a metadata collector's pass has come: the items finished in its first sweep of `total`.
struct ReleaseWorkerProgress
{
    int done = 0;
    int total = 0;
    bool running = false;

    bool operator==(const ReleaseWorkerProgress &) const = default;
};

} // namespace tolvek
