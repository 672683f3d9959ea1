#include "player/bild_skala.h"

#include <gtest/gtest.h>

using namespace tolvek;

// Only live TV on the safe picture path is drawn smaller, at the stored size; films, the fast path and "automatic"
// keep the view's full size.
TEST(RenderGroesse, OnlyTheSafeLivePathIsDrawnAtTheStoredSize)
{
    const QSize voll(1920, 1080);
    const struct
    {
        const char *fall;
        bool live;
        bool sicher;
        double skala;
        QSize erwartet;
    } faelle[] = {
        {"75 %", true, true, 0.75, {1440, 810}},
        {"50 %", true, true, 0.5, {960, 540}},
        {"0.6 as stored", true, true, 0.6, {1152, 648}},
        {"automatic", true, true, 0.0, voll},
        {"full", true, true, 1.0, voll},
        {"fast path", true, false, 0.5, voll},
        {"films", false, true, 0.5, voll},
    };
    for (const auto &f : faelle)
        EXPECT_EQ(renderGroesse(voll, f.live, f.sicher, f.skala), f.erwartet) << f.fall;
    EXPECT_EQ(renderGroesse({3, 1}, true, true, 0.4), QSize(1, 1)) << "never an empty picture";
}
