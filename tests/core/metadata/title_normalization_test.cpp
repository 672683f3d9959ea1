#include "core/metadata/title_normalization.h"

#include <gtest/gtest.h>

using namespace tolvek;

TEST(NormalizeTitle, SpellsOutUmlautsAndKeepsOnlyAsciiLettersAndDigits)
{
    const struct
    {
        const char *text;
        const char *key;
    } cases[] = {
        {"Das Erste HD!", "das erste hd"},
        {"  \u00C4rzte \u00FCber Stra\u00DFe \u00D6l ", "aerzte ueber strasse oel"},
        {"Caf\u00E9\u2014Noir:\tTeil\n2", "caf noir teil 2"},
        {"Sky_Sport-1 (2024)", "sky sport 1 2024"},
        {"\u1E9E \u00C6ON \U0001F600", "ss on"},
        {"!!!", ""},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(normalizeTitle(QString::fromUtf8(c.text)), QString::fromUtf8(c.key)) << c.text;
}
