/*
 * Tables of texts and expected keys check the two functions that make names comparable. Both lower
 * the case, turn each run of other characters into one space and trim the ends. They differ in
 * which letters survive: titles are reduced to ASCII, names keep every script.
 */
#include "core/metadata/title_normalization.h"

#include <gtest/gtest.h>

using namespace tolvek;

// Only German letters are spelled out. Others count as gaps, so "é" and the dash after it become
// one space: "caf noir".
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

// Letters beyond 16 bits, such as U+1D400, are surrogate pairs in a QString and must be kept
// whole, while an emoji of the same length is dropped.
TEST(NormalizeName, KeepsLettersAndDigitsOfEveryScript)
{
    const struct
    {
        const char *text;
        const char *key;
    } cases[] = {
        {"\u041D\u0422\u0412 HD", "\u043D\u0442\u0432 hd"},
        {"\u0395\u03A1\u03A41-\u0394\u03B9\u03B5\u03B8\u03BD\u03AE\u03C2",
         "\u03B5\u03C1\u03C41 \u03B4\u03B9\u03B5\u03B8\u03BD\u03AE\u03C2"},
        {"\u0627\u0644\u062C\u0632\u064A\u0631\u0629 \u0661\u0662",
         "\u0627\u0644\u062C\u0632\u064A\u0631\u0629 \u0661\u0662"},
        {"\u0939\u093F\u0928\u094D\u0926\u0940!", "\u0939\u093F\u0928\u094D\u0926\u0940"}, // marks stay inside the word
        {"Caf\u00E9 \U0001D400 \U0001F600", "caf\u00E9 \U0001D400"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(normalizeName(QString::fromUtf8(c.text)), QString::fromUtf8(c.key)) << c.text;

    // Names in German or English get the same key as titles, byte for byte.
    for (const char *text : {"Das Erste HD!", "  \u00C4rzte \u00FCber Stra\u00DFe \u00D6l ", "Sky_Sport-1 (2024)",
                             "\u1E9E \u00C4ON", "!!!", ""})
        EXPECT_EQ(normalizeName(QString::fromUtf8(text)), normalizeTitle(QString::fromUtf8(text))) << text;
}
