#include "core/utils/json_nesting.h"

#include <gtest/gtest.h>

using namespace tolvek;

TEST(JsonNesting, CountsBracketsOutsideStringsOnly)
{
    const struct
    {
        const char *text;
        int depth;
        bool within;
    } cases[] = {
        {R"({"a":[1,{"b":2}]})", 3, true},
        {R"({"a":[1,{"b":2}]})", 2, false},
        {R"({"t":"[[[[{{{{"})", 1, true},
        {R"({"t":"\"[[[[","u":"\\"})", 1, true},
        {R"({"t":"\\"}[[[)", 3, true},
        {R"({"t":"\\"}[[[[)", 3, false},
        {"", 0, true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(jsonNestingWithin(c.text, c.depth), c.within) << c.text << " within " << c.depth;
}
