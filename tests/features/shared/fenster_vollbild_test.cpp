#include "features/shared/fenster_vollbild.h"
#include "support/screen_harness.h"

#include <gtest/gtest.h>

using namespace tolvek;
using namespace tolvek::test;

// A page that goes in full screen gives the window back as it was, unless the window was closed: the program ends
// then, and a new state would build the closed window's native window again around an interface being taken down.
TEST(FensterVollbild, TheWindowIsGivenBackUnlessItWasClosed)
{
    for (const bool geschlossen : {false, true}) {
        SCOPED_TRACE(geschlossen ? "closed" : "open");
        ScreenHarness h;
        auto *seite = new QWidget;
        h.show(seite);
        FensterVollbild::an(seite);
        ASSERT_TRUE(h.window()->isFullScreen());
        if (geschlossen)
            h.window()->close();
        ASSERT_EQ(h.window()->testAttribute(Qt::WA_WState_Created), !geschlossen);

        FensterVollbild::aus(seite);
        EXPECT_EQ(h.window()->isFullScreen(), geschlossen);
        EXPECT_EQ(h.window()->testAttribute(Qt::WA_WState_Created), !geschlossen)
            << "a closed window stays without its native window";
    }
}
