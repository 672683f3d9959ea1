/*
 * Checks the choice of a channel variant: which one to start with, which untried one to fall back
 * to, and which lies a step down or up from the current one. The functions get the variants as a
 * list ordered best first and return an optional, empty when there is nothing to choose. The
 * tables refer to variants by stream id and compare the resulting names.
 */
#include "features/live/variant_wahl.h"

#include <gtest/gtest.h>

using namespace tolvek;
using namespace Qt::StringLiterals;

namespace {

// Variants best first, named by their level; the stream id is the position plus one.
QList<LiveChannel> stufen(const QStringList &namen)
{
    QList<LiveChannel> alle;
    for (qsizetype i = 0; i < namen.size(); ++i)
        alle << LiveChannel({.streamId = i + 1, .name = u"Arte "_s + namen[i], .url = u"http://127.0.0.1/%1"_s.arg(i)});
    return alle;
}

// Works on its own copy of the list, so the caller's full list stays intact for start(), which
// takes both the full and the ticked variants.
QList<LiveChannel> ohne(QList<LiveChannel> alle, const QSet<qint64> &aus)
{
    alle.removeIf([&aus](const LiveChannel &v) { return aus.contains(v.streamId()); });
    return alle;
}

QString name(const std::optional<LiveChannel> &v)
{
    return v ? v->name() : u"-"_s;
}

TEST(VariantWahl, TheStartTakesTheMiddleAutomaticVariantOrTheHandPickWhenNoneIsAutomatic)
{
    struct Fall
    {
        QStringList namen;
        QSet<qint64> aus;
        qint64 hand;
        bool buendeln;
        bool schonGewaehlt;
        QString erwartet;
    };
    // The middle is index size / 2: of three that is 1, HD, and of two also 1, the lower one. In
    // the third row id 2 is out, which leaves FHD, SD and RAW with SD in the middle.
    const Fall faelle[] = {
        {{u"FHD"_s, u"HD"_s, u"SD"_s}, {}, 0, true, false, u"Arte HD"_s},
        {{u"FHD"_s, u"HD"_s}, {}, 0, true, false, u"Arte HD"_s},                     // of two the lower one
        {{u"FHD"_s, u"HD"_s, u"SD"_s, u"RAW"_s}, {2}, 3, true, false, u"Arte SD"_s}, // hand picks wait for all out
        {{u"FHD"_s, u"HD"_s, u"SD"_s}, {1, 2, 3}, 1, false, false, u"Arte FHD"_s},
        {{u"FHD"_s, u"HD"_s, u"SD"_s}, {1, 2, 3}, 9, true, false, u"Arte HD"_s}, // an unknown pick: all count
        {{u"FHD"_s, u"HD"_s, u"SD"_s}, {}, 0, false, false, u"-"_s},
        {{u"FHD"_s, u"HD"_s, u"SD"_s}, {}, 0, true, true, u"-"_s}, // a remembered good variant stays
    };
    for (const Fall &f : faelle) {
        const QList<LiveChannel> alle = stufen(f.namen);
        EXPECT_EQ(name(VariantWahl::start(alle, ohne(alle, f.aus), f.hand, f.buendeln, f.schonGewaehlt)), f.erwartet)
            << f.namen.join(u',').toStdString() << " hand " << f.hand;
    }
}

TEST(VariantWahl, TheFallbackTakesTheBestUntriedVariant)
{
    const QList<LiveChannel> alle = stufen({u"FHD"_s, u"HD"_s, u"SD"_s});
    EXPECT_EQ(name(VariantWahl::ausweichen(alle, {2})), u"Arte FHD"_s);
    EXPECT_EQ(name(VariantWahl::ausweichen(alle, {1, 2})), u"Arte SD"_s);
    EXPECT_EQ(name(VariantWahl::ausweichen(alle, {1, 2, 3})), u"-"_s);
}

TEST(VariantWahl, StallsStepToTheBestLowerThenTheLowestHigherThenRawAndUpgradesGoOneStep)
{
    const QList<LiveChannel> alle = stufen({u"4K"_s, u"FHD"_s, u"HD"_s, u"SD"_s, u"RAW"_s});
    struct Fall
    {
        qint64 jetzt;
        QSet<qint64> aufgegeben;
        QString runter;
        QString hoch;
    };
    // Ids run from 1 for 4K to 5 for RAW. From HD with SD given up, nothing lower is left but RAW,
    // so the step goes up to FHD first. hoch() is not told what was given up, so the last row
    // still goes to SD, id 4.
    const Fall faelle[] = {
        {2, {}, u"Arte HD"_s, u"Arte 4K"_s},     {3, {4}, u"Arte FHD"_s, u"Arte FHD"_s},
        {2, {3, 4}, u"Arte 4K"_s, u"Arte 4K"_s}, {1, {2, 3, 4}, u"Arte RAW"_s, u"-"_s},
        {5, {1, 2, 3, 4}, u"-"_s, u"Arte SD"_s},
    };
    for (const Fall &f : faelle) {
        const LiveChannel &jetzt = alle[f.jetzt - 1];
        EXPECT_EQ(name(VariantWahl::runter(alle, jetzt, f.aufgegeben)), f.runter) << jetzt.name().toStdString();
        EXPECT_EQ(name(VariantWahl::hoch(alle, jetzt)), f.hoch) << jetzt.name().toStdString();
    }

    // A measured height outranks the name.
    const auto gemessen = [](const LiveChannel &v) { return v.streamId() == 4 ? 1080 : VariantWahl::autoRang(v); };
    // Id 4, SD by name, now ranks as 1080, so from HD it is the next step up, where the table
    // above gives FHD.
    EXPECT_EQ(name(VariantWahl::hoch(alle, alle[2], gemessen)), u"Arte SD"_s);
}

} // namespace
