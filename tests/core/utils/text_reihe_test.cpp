#include "core/utils/text_reihe.h"

#include <QHash>

#include <gtest/gtest.h>

using namespace tolvek;
using namespace Qt::StringLiterals;

namespace {

// Latin-1 and UTF-16 texts of odd and even lengths side by side, so that a UTF-16 text follows an odd byte.
const QStringList kTexte = {u"ard"_s, u"первый канал"_s, u""_s, u"müller"_s, u"ε"_s, u"tv3+"_s, u"ζδφ 1"_s, u"x"_s};

QStringList texteVon(const TextReihe &reihe)
{
    QStringList out;
    for (qsizetype i = 0; i < reihe.size(); ++i)
        out << reihe.text(i).toString();
    return out;
}

} // namespace

// Pieces are packed apart and joined: every split must give back the same texts, equal to the block made at once.
TEST(TextReiheTest, PiecesJoinedAtAnyPlaceKeepEveryText)
{
    const TextReihe ganz(kTexte);
    ASSERT_EQ(texteVon(ganz), kTexte);
    for (qsizetype teilung = 0; teilung <= kTexte.size(); ++teilung) {
        SCOPED_TRACE(teilung);
        TextReihe vorn;
        TextReihe hinten;
        for (qsizetype i = 0; i < kTexte.size(); ++i)
            (i < teilung ? vorn : hinten).append(kTexte[i]);
        const TextReihe verbunden = TextReihe::verbunden({vorn, hinten});
        EXPECT_EQ(texteVon(verbunden), kTexte);
        EXPECT_EQ(verbunden, ganz);
        EXPECT_TRUE(verbunden.enthaelt(1, Suchwort(u"канал"_s)));
        EXPECT_TRUE(verbunden.enthaelt(3, Suchwort(u"ül"_s)));
        EXPECT_FALSE(verbunden.enthaelt(3, Suchwort(u"канал"_s)));
    }
}

// Keys found by a QString elsewhere (the variants index) must hash alike, in whatever form the block keeps them.
TEST(TextReiheTest, ATextHashesAndComparesAsItsString)
{
    const TextReihe reihe(kTexte + kTexte);
    QHash<TextSicht, qsizetype> erste;
    for (qsizetype i = 0; i < reihe.size(); ++i) {
        SCOPED_TRACE(i);
        const QString text = kTexte[i % kTexte.size()];
        EXPECT_EQ(qHash(TextSicht{reihe.text(i)}), qHash(text));
        EXPECT_EQ(qHash(TextSicht{reihe.text(i)}, 7), qHash(text, 7));
        erste.insert(TextSicht{reihe.text(i)}, i % kTexte.size());
    }
    EXPECT_EQ(erste.size(), kTexte.size()) << "a repeated text is the same key";
    for (qsizetype i = 0; i < kTexte.size(); ++i)
        EXPECT_EQ(erste.value(TextSicht{kTexte[i]}, -1), i);
    EXPECT_FALSE(erste.contains(TextSicht{u"ar"_s}));
}
