#include "features/shared/lower_cased_names.h"

#include <QByteArray>
#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

using namespace tolvek;
using namespace Qt::StringLiterals;

namespace {

/// The names of `titles` as a list made of them keeps them.
struct Names
{
    explicit Names(const QStringList &titles)
    {
        for (const QString &title : titles)
            utf8 << title.toUtf8();
        names = LowerCasedNames(size_t(utf8.size()), [this](int i) { return title(i); });
    }
    std::string_view title(int i) const { return {utf8[i].constData(), size_t(utf8[i].size())}; }

    QList<QByteArray> utf8;
    LowerCasedNames names;
};

} // namespace

TEST(LowerCasedNamesTest, OrderAndSearchAreThoseOfQStringsLowerCasedNamesForPlainAsciiAndOtherNames)
{
    // Plain ASCII names (read from the title) beside others (kept lower-cased): letter case, the signs next to A and
    // Z in eight-byte runs, names alike beyond eight bytes, a Kelvin sign that lower-cases to an ASCII "k", a
    // character that lower-cases to two, characters from U+E000 on against those beyond U+FFFF, empty names.
    const QStringList titles = {u"Zebra am Abend"_s,
                                u"[eckige Klammer]"_s,
                                u"@home am Abend"_s,
                                u"`backtick film`"_s,
                                u"{klammer film}"_s,
                                u"zebra am abend"_s,
                                u"ABCDEFGHIJ Ende"_s,
                                u"abcdefghij ende"_s,
                                u"abcdefghij"_s,
                                u"Apfel"_s,
                                u"Äpfel"_s,
                                u"\u212Aelvin"_s,
                                u"kelvin"_s,
                                u"İstanbul"_s,
                                u"istanbul"_s,
                                u"\uE000 privat"_s,
                                u"\U0001F600 lachen"_s,
                                u""_s,
                                u"Ночь в городе"_s,
                                u"b"_s,
                                u"B"_s};
    const Names made(titles);

    std::vector<int> expected(size_t(titles.size()));
    std::iota(expected.begin(), expected.end(), 0);
    std::stable_sort(expected.begin(), expected.end(),
                     [&titles](int a, int b) { return titles[a].toLower() < titles[b].toLower(); });
    EXPECT_EQ(made.names.byName(), expected);

    for (const QString &searched : {u"ZEBRA AM"_s, u"[ECK"_s, u"äpf"_s, u"pfel"_s, u"\u212A"_s, u"elvin"_s,
                                    u"stanbul"_s, u"i̇st"_s, u"НОЧЬ"_s, u"\U0001F600"_s, u"ü"_s, u"j e"_s}) {
        const QByteArray lower = searched.toLower().toUtf8();
        for (int i = 0; i < int(titles.size()); ++i)
            EXPECT_EQ(made.names.contains(i, made.title(i), {lower.constData(), size_t(lower.size())}),
                      titles[i].toLower().contains(searched.toLower()))
                << searched.toStdString() << " in " << titles[i].toStdString();
    }
}
