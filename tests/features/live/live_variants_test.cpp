#include "core/config/app_settings.h"
#include "core/metadata/variant_memory.h"
#include "features/live/live_variants.h"
#include "features/live/variant_auswahl_fake.h"
#include "features/live/varianten_index.h"

#include <QCoro/QCoroTask>
#include <gtest/gtest.h>

using namespace tolvek;
using namespace Qt::StringLiterals;

namespace {

// The variants of one channel, best first, plus a channel of its own; the stream id is the position plus one.
QList<LiveChannel> arteStufen()
{
    QList<LiveChannel> alle;
    const QStringList namen = {u"Arte FHD"_s, u"Arte HD"_s, u"Arte SD"_s, u"Kika"_s};
    for (qsizetype i = 0; i < namen.size(); ++i)
        alle << LiveChannel({.streamId = i + 1, .name = namen[i], .url = u"http://127.0.0.1:8001/%1.ts"_s.arg(i + 1)});
    return alle;
}

QString stufenName(const std::optional<LiveChannel> &v)
{
    return v ? v->name() : u"-"_s;
}

struct MerkendeVarianten final : VariantMemory
{
    qint64 gut = 0;
    QStringList gemerkt;
    QStringList vergessen;
    QCoro::Task<> init() override { co_return; }
    qint64 goodFor(const QString &) const override { return gut; }
    QCoro::Task<> remember(QString key, qint64 streamId) override
    {
        gemerkt << u"%1=%2"_s.arg(key).arg(streamId);
        co_return;
    }
    QCoro::Task<> forget(QString key) override
    {
        vergessen << key;
        co_return;
    }
};

class LiveVariantsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QCoro::waitFor(AppSettings::instance().load());
        AppSettings::instance().bundleChannels = true;
        VariantMemory::install(&m_memory);
        VariantAuswahl::install(&m_auswahl);
    }
    void TearDown() override
    {
        VariantMemory::install(nullptr);
        VariantAuswahl::install(nullptr);
    }

    // The variants of the list entry `eintrag` (a position in `arteStufen`), with the index of the whole list.
    LiveVariants varianten(int eintrag, std::optional<LiveChannel> start = {}, qint64 jetztMs = 0)
    {
        const QList<LiveChannel> alle = arteStufen();
        LiveVariants v(alle.at(eintrag), std::move(start), jetztMs);
        v.setIndex(QCoro::waitFor(VariantenIndex::fuer(alle)));
        return v;
    }

    MerkendeVarianten m_memory;
    test::VariantAuswahlFake m_auswahl;
};

TEST_F(LiveVariantsTest, TheFallbackTriesEachAutomaticVariantOnceThenStartsOverAndLocksTheChoice)
{
    m_auswahl.aus = {3};
    LiveVariants v = varianten(1);
    EXPECT_EQ(v.alle().size(), 3);
    EXPECT_EQ(v.automatisch().size(), 2);

    const LiveVariants::Ausweichen erste = v.ausweichen();
    EXPECT_EQ(erste.art, LiveVariants::Ausweichen::wechsel);
    EXPECT_EQ(stufenName(erste.variante), u"Arte FHD"_s);
    EXPECT_TRUE(v.gesperrt());
    v.oeffnet(*erste.variante, 1'000);

    // HD and FHD both failed: the unticked SD is never tried, and the next fallback may take HD again.
    EXPECT_EQ(v.ausweichen().art, LiveVariants::Ausweichen::erschoepft);
    EXPECT_EQ(stufenName(v.ausweichen().variante), u"Arte HD"_s);

    // A picture forgets what was tried, and a tune frees the choice again.
    v.bildDa();
    v.getunt(2'000);
    EXPECT_FALSE(v.gesperrt());
    EXPECT_EQ(stufenName(v.ausweichen().variante), u"Arte HD"_s);

    // A channel without a second automatic variant has nowhere to go.
    m_auswahl.aus = {1, 3};
    EXPECT_EQ(varianten(1).ausweichen().art, LiveVariants::Ausweichen::keinWechsel);
    EXPECT_EQ(varianten(3).ausweichen().art, LiveVariants::Ausweichen::keinWechsel);
}

TEST_F(LiveVariantsTest, StallsStepDownUntilNoneIsLeftWhichForgetsTheGoodVariantAndCalmMinutesRememberIt)
{
    LiveVariants v = varianten(0);
    const std::optional<LiveChannel> hd = v.runter();
    EXPECT_EQ(stufenName(hd), u"Arte HD"_s);
    v.oeffnet(*hd, 0);
    const std::optional<LiveChannel> sd = v.runter();
    EXPECT_EQ(stufenName(sd), u"Arte SD"_s);
    v.oeffnet(*sd, 0);
    EXPECT_EQ(stufenName(v.runter()), u"-"_s);
    EXPECT_EQ(m_memory.vergessen, QStringList{v.schluessel()});

    // Calm minutes free the variants given up and remember the one that plays.
    v.ruhig();
    EXPECT_EQ(m_memory.gemerkt, QStringList{u"%1=3"_s.arg(v.schluessel())});
    EXPECT_EQ(stufenName(v.runter()), u"Arte HD"_s);

    // Unticked, the playing variant is the user's: stalls do not move it, and nothing is forgotten.
    m_auswahl.aus = {3};
    m_memory.vergessen.clear();
    EXPECT_EQ(stufenName(v.runter()), u"-"_s);
    EXPECT_TRUE(m_memory.vergessen.isEmpty());
}

TEST_F(LiveVariantsTest, AStepUpComesOnlyAfterCalmMinutesOnAnUnlockedAutomaticBundledChoice)
{
    const qint64 ruhig = StallUrteil::kUpgradeRuheMs;
    struct Fall
    {
        const char *was;
        bool sperren;
        QSet<qint64> aus;
        bool buendeln;
        qint64 nachMs;
        QString erwartet;
    };
    const Fall faelle[] = {
        {"calm minutes on SD", false, {}, true, ruhig, u"Arte HD"_s},
        {"too soon after the tune", false, {}, true, ruhig - 1, u"-"_s},
        {"a hand pick or a fallback locks", true, {}, true, ruhig, u"-"_s},
        {"the playing variant is unticked", false, {3}, true, ruhig, u"-"_s},
        {"HD is unticked: FHD is the next automatic one", false, {2}, true, ruhig, u"Arte FHD"_s},
        {"bundling is off", false, {}, false, ruhig, u"-"_s},
    };
    for (const Fall &f : faelle) {
        m_auswahl.aus = f.aus;
        AppSettings::instance().bundleChannels = f.buendeln;
        LiveVariants v = varianten(2);
        if (f.sperren)
            v.sperren();
        EXPECT_EQ(stufenName(v.hoch(f.nachMs)), f.erwartet) << f.was;
    }

    // The variant stepped up to opens: the next step waits for calm minutes on it.
    m_auswahl.aus = {};
    AppSettings::instance().bundleChannels = true;
    LiveVariants v = varianten(2);
    const std::optional<LiveChannel> hd = v.hoch(ruhig);
    ASSERT_TRUE(hd);
    v.oeffnet(*hd, ruhig);
    EXPECT_EQ(stufenName(v.hoch(ruhig + 1'000)), u"-"_s);
    EXPECT_EQ(stufenName(v.hoch(2 * ruhig)), u"Arte FHD"_s);
}

TEST_F(LiveVariantsTest, TheRememberedVariantReplacesTheListEntryUnlessAStartVariantWasGivenAndAZapDropsTheChoice)
{
    const QList<LiveChannel> alle = arteStufen();
    m_memory.gut = 3;

    LiveVariants gemerkt = varianten(0);
    gemerkt.gemerkteNehmen();
    EXPECT_EQ(gemerkt.spielt().name(), u"Arte SD"_s);

    LiveVariants vorgegeben = varianten(0, alle.at(1));
    vorgegeben.gemerkteNehmen();
    EXPECT_EQ(vorgegeben.spielt().name(), u"Arte HD"_s);

    // Remembered for another channel's key or unknown to the index: the list entry stays.
    m_memory.gut = 4;
    LiveVariants fremd = varianten(0);
    fremd.gemerkteNehmen();
    EXPECT_EQ(fremd.spielt().name(), u"Arte FHD"_s);

    vorgegeben.neuerEintrag(alle.at(3));
    EXPECT_EQ(vorgegeben.spielt().name(), u"Kika"_s);
    EXPECT_EQ(vorgegeben.alle().size(), 1);
}

} // namespace
