#include "core/config/autostart_eintrag.h"

#include <gtest/gtest.h>

using namespace tolvek;

// The entry keeps the installed entry's fields and runs exactly the given program: quoted, and the characters the
// desktop would read as a variable, a field code or the quote's end escaped.
TEST(AutostartEintrag, TheEntryRunsExactlyTheGivenProgram)
{
    const struct
    {
        const char *programm;
        const char *exec;
    } faelle[] = {
        {"/usr/bin/tolvek", R"(Exec="/usr/bin/tolvek")"},
        {"/home/ich/Meine Programme/tolvek", R"(Exec="/home/ich/Meine Programme/tolvek")"},
        {"/opt/t$HOME/100%/a\"b`c", R"(Exec="/opt/t\\$HOME/100%%/a\\"b\\`c")"},
    };
    for (const auto &f : faelle) {
        const QStringList zeilen = AutostartEintrag::text(QString::fromUtf8(f.programm)).split(u'\n');
        EXPECT_EQ(zeilen.filter(QStringLiteral("Exec=")), QStringList{QString::fromUtf8(f.exec)}) << f.programm;
        EXPECT_EQ(zeilen.first(), "[Desktop Entry]");
        EXPECT_TRUE(zeilen.contains("Name=Tolvek"));
        EXPECT_TRUE(zeilen.contains("Type=Application"));
    }
}
