#include "core/source/m3u_parser.h"
#include "core/utils/quality_variants.h"
#include "support/fixtures.h"

#include <QHash>

#include <gtest/gtest.h>

using namespace tolvek;
using namespace Qt::StringLiterals;

namespace {

class FakeHeights final : public MeasuredHeights
{
public:
    std::optional<int> heightOf(qint64 streamId) const override
    {
        const auto it = heights.constFind(streamId);
        return it == heights.constEnd() ? std::nullopt : std::optional<int>(*it);
    }
    QHash<qint64, int> heights;
};

class QualityVariantsTest : public ::testing::Test
{
protected:
    void SetUp() override { MeasuredHeights::install(&m_heights); }
    void TearDown() override { MeasuredHeights::install(nullptr); }

    static LiveChannel channel(qint64 id, const QString &name) { return LiveChannel({.streamId = id, .name = name}); }
    static QStringList names(const ChannelBundle &bundle)
    {
        QStringList out;
        for (const LiveChannel &c : bundle.variants)
            out.append(c.name());
        return out;
    }

    FakeHeights m_heights;
};

} // namespace

TEST(QualityVariants, ReadsMarkersAsWholeAsciiWordsOnly)
{
    const struct
    {
        const char *name;
        int rank;
        const char *label;
        const char *baseKey;
        const char *cleanName;
    } cases[] = {
        {"Das Erste HD", 720, "HD", "das erste", "Das Erste"},
        {"DAS ERSTE 4K", 2160, "4K", "das erste", "DAS ERSTE"},
        {"\u1D05\u1D00\uA731 \u1D07\u0280\uA731\u1D1B\u1D07 \uA730\u029C\u1D05", 1080, "FHD", "das erste", "das erste"},
        {"Das Erste RAW", 0, "RAW", "das erste", "Das Erste"},
        {"Sky Sport 1 FHD raw", 1080, "FHD RAW", "sky sport 1", "Sky Sport 1"},
        {"Arte UHD / HD", 2160, "4K", "arte", "Arte /"},
        {"Kanal-1080p", 1080, "FHD", "kanal", "Kanal-"},
        {"Film 2160P HEVC h.265 10Bit HDR", 2160, "4K", "film", "Film"},
        {"Film H265 x.h.265", 0, "Standard", "film x", "Film x."},
        {"HDR Test", 0, "Standard", "test", "Test"},
        {"SD1", 0, "Standard", "sd1", "SD1"},
        {"ARD_HD", 0, "Standard", "ard hd", "ARD_HD"},
        {"\u00C4rzteTV HD", 720, "HD", "aerztetv", "\u00C4rzteTV"},
        {"\u00C9HD", 720, "HD", "\u00E9", "\u00C9"}, // an accented letter separates words
        {"\u041F\u0435\u0440\u0432\u044B\u0439 \u043A\u0430\u043D\u0430\u043B HD", 720, "HD",
         "\u043F\u0435\u0440\u0432\u044B\u0439 \u043A\u0430\u043D\u0430\u043B",
         "\u041F\u0435\u0440\u0432\u044B\u0439 \u043A\u0430\u043D\u0430\u043B"},
        {"\u0395\u03A1\u03A41 FHD", 1080, "FHD", "\u03B5\u03C1\u03C41", "\u0395\u03A1\u03A41"},
        {"Rawhide SDR", 0, "Standard", "rawhide sdr", "Rawhide SDR"},
        // "+" and "&" belong to the name; a marker glued to the closing number or written in superscript counts.
        {"CCTV-5+", 0, "Standard", "cctv 5+", "CCTV-5+"},
        {"CCTV5+HD", 720, "HD", "cctv5+", "CCTV5+"},
        {"CCTV1HD", 720, "HD", "cctv1", "CCTV1"},
        {"Sport1FHD", 1080, "FHD", "sport1", "Sport1"},
        // ... but never down to a bare number: there the marker is part of the name.
        {"4HD", 0, "Standard", "4hd", "4HD"},
        {"7HD FHD", 1080, "FHD", "7hd", "7HD"},
        {"4HD Plus", 720, "HD", "4 plus", "4 Plus"},
        {"\u0422\u041D\u04224HD", 720, "HD", "\u0442\u043D\u04424", "\u0422\u041D\u04224"}, // ТНТ4HD
        {"HD1", 0, "Standard", "hd1", "HD1"},
        {"ARDHD", 0, "Standard", "ardhd", "ARDHD"},
        {"A&E East (720p)", 720, "HD", "a&e east", "A&E East ( )"},
        {"Das Erste \u1D34\u1D30", 720, "HD", "das erste", "Das Erste"},
        {"Das Erste\u1DA0\u1D34\u1D30", 1080, "FHD", "das erste", "Das Erste"},
        {"Kanal \u1D2C\u1D30", 0, "Standard", "kanal \u1D2C\u1D30", "Kanal \u1D2C\u1D30"},
        {"", 0, "Standard", "", ""},
    };
    for (const auto &c : cases) {
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(QualityVariants::rank(name), c.rank) << c.name;
        EXPECT_EQ(QualityVariants::labelFor(name), QString::fromUtf8(c.label)) << c.name;
        EXPECT_EQ(QualityVariants::baseKey(name), QString::fromUtf8(c.baseKey)) << c.name;
        EXPECT_EQ(QualityVariants::cleanName(name), QString::fromUtf8(c.cleanName)) << c.name;
    }
    EXPECT_TRUE(QualityVariants::isRaw(QStringLiteral("X \u0280\u1D00\u1D21")));
    EXPECT_FALSE(QualityVariants::isRaw(QStringLiteral("Rawhide")));
}

TEST(QualityVariants, RankTakesTheCategoryNameIntoAccount)
{
    EXPECT_EQ(QualityVariants::rank(QStringLiteral("Matrix"), QStringLiteral("4K Filme")), 2160);
    EXPECT_EQ(QualityVariants::rank(QStringLiteral("Matrix FHD"), QStringLiteral("SD Filme")), 1080);
    EXPECT_EQ(QualityVariants::labelFor(QStringLiteral("Matrix")), QStringLiteral("Standard"));
}

TEST(QualityVariants, TranslitReplacesOnlyTheSmallCapitals)
{
    const QString all = QStringLiteral("\u029C\u1D05\uA730\u1D1C\u1D0B\u0299\u1D18\uA731\u1D07\u0280\u1D0F\u026A"
                                       "\u1D1B\u029F\u0274\u1D00\u1D04\u1D21\u1D20\u0262\u1D0D\u028F\u1D22");
    EXPECT_EQ(QualityVariants::translit(all), QStringLiteral("hdfukbpseroitlnacwvgmyz"));
    const QString untouched = QStringLiteral("Aq \u00C4 \u0281 \U0001D5C1 x");
    EXPECT_EQ(QualityVariants::translit(untouched), untouched);
    EXPECT_EQ(QualityVariants::translit(QString()), QString());
}

TEST_F(QualityVariantsTest, BundlesVariantsBestFirstInOrderOfFirstAppearance)
{
    const QList<LiveChannel> channels = {
        channel(1, QStringLiteral("Sky Sport 1 HD")),  channel(2, QStringLiteral("ZDF HD")),
        channel(3, QStringLiteral("Sky Sport 1 FHD")), channel(4, QStringLiteral("Sky Sport 1 RAW")),
        channel(5, QStringLiteral("Sky Sport 1")),     channel(6, QStringLiteral("ZDF")),
    };
    const QList<ChannelBundle> bundles = QualityVariants::bundle(channels);
    ASSERT_EQ(bundles.size(), 2);

    const ChannelBundle &sky = bundles[0];
    EXPECT_EQ(names(sky), QStringList({QStringLiteral("Sky Sport 1 FHD"), QStringLiteral("Sky Sport 1 HD"),
                                       QStringLiteral("Sky Sport 1"), QStringLiteral("Sky Sport 1 RAW")}));
    EXPECT_EQ(sky.displayName(), QStringLiteral("Sky Sport 1"));
    EXPECT_EQ(sky.qualitySummary(), QStringLiteral("FHD \u00B7 HD \u00B7 Standard \u00B7 RAW"));
    EXPECT_EQ(sky.lowest().streamId(), 5);
    EXPECT_EQ(names(bundles[1]), QStringList({QStringLiteral("ZDF HD"), QStringLiteral("ZDF")}));

    EXPECT_TRUE(QualityVariants::bundle({}).isEmpty());
}

TEST_F(QualityVariantsTest, ChannelsOfEveryScriptStayApart)
{
    const char *names[] = {
        "\u041F\u0435\u0440\u0432\u044B\u0439 \u043A\u0430\u043D\u0430\u043B HD",  // Первый канал
        "\u041D\u0422\u0412 HD",                                                   // НТВ
        "\u0420\u043E\u0441\u0441\u0438\u044F 1 HD",                               // Россия 1
        "\u0395\u03A1\u03A41 HD",                                                  // ΕΡΤ1
        "\u03A3\u039A\u0391\u03AA HD",                                             // ΣΚΑΪ
        "\u0627\u0644\u062C\u0632\u064A\u0631\u0629 HD",                           // الجزيرة
        "MBC \u0645\u0635\u0631 HD",                                               // MBC مصر
        "\u041F\u0415\u0420\u0412\u042B\u0419 \u041A\u0410\u041D\u0410\u041B FHD", // the first in capitals
    };
    QList<LiveChannel> channels;
    for (const char *name : names)
        channels.append(channel(channels.size() + 1, QString::fromUtf8(name)));
    const QList<ChannelBundle> bundles = QualityVariants::bundle(channels);

    ASSERT_EQ(bundles.size(), 7);
    QList<qint64> first;
    for (const LiveChannel &c : bundles[0].variants)
        first.append(c.streamId());
    EXPECT_EQ(first, QList<qint64>({8, 1}));
    EXPECT_EQ(bundles[6].displayName(), QString::fromUtf8("MBC \u0645\u0635\u0631"));
}

TEST_F(QualityVariantsTest, DropsRepeatedVariantsButKeepsDifferentLabels)
{
    m_heights.heights.insert(3, 1080);
    const QList<ChannelBundle> bundles = QualityVariants::bundle({
        channel(1, QStringLiteral("RTL HD")),
        channel(2, QStringLiteral("RTL hd")),
        channel(3, QStringLiteral("RTL \u029C\u1D05")),
        channel(4, QStringLiteral("RTL FHD")),
    });
    ASSERT_EQ(bundles.size(), 1);
    QList<qint64> ids;
    for (const LiveChannel &c : bundles[0].variants)
        ids.append(c.streamId());
    EXPECT_EQ(ids, QList<qint64>({3, 4, 1})) << "measured HD and plain FHD both stay; the second HD goes";
}

TEST_F(QualityVariantsTest, MeasuredHeightOutranksNameEvenForRaw)
{
    m_heights.heights.insert(2, 2160);
    EXPECT_EQ(QualityVariants::autoRank(QStringLiteral("Kino RAW"), 2), 2160);
    EXPECT_EQ(QualityVariants::autoRank(QStringLiteral("Kino RAW"), 9), -1);
    EXPECT_EQ(QualityVariants::autoRank(QStringLiteral("Kino HD"), 9), 720);

    const QList<ChannelBundle> measured =
        QualityVariants::bundle({channel(1, QStringLiteral("Kino FHD")), channel(2, QStringLiteral("Kino RAW"))});
    ASSERT_EQ(measured.size(), 1);
    EXPECT_EQ(measured[0].variants.first().streamId(), 2);
    EXPECT_EQ(measured[0].lowest().streamId(), 1);

    const QList<ChannelBundle> rawOnly =
        QualityVariants::bundle({channel(7, QStringLiteral("Kino HD RAW")), channel(8, QStringLiteral("Kino RAW"))});
    ASSERT_EQ(rawOnly.size(), 1);
    EXPECT_EQ(rawOnly[0].lowest().streamId(), 8);
}

TEST_F(QualityVariantsTest, ALongListBundlesVariantsThatLieFarApart)
{
    // Long enough that names and groups are read in pieces on several threads; each programme's three variants lie
    // a third of the list apart, in other pieces, the best last, and one measured height turns an order round. No
    // name is a quality mark such as "Programm 720".
    constexpr qint64 kProgramme = 10'000;
    QList<LiveChannel> channels;
    for (const char *mark : {" SD", " HD", " FHD"})
        for (qint64 p = 1; p <= kProgramme; ++p)
            channels.append(channel(channels.size() + 1, u"Programm %1"_s.arg(p * 10 + 1) + QLatin1String(mark)));
    m_heights.heights.insert(kProgramme, 2160);
    const QList<ChannelBundle> bundles = QualityVariants::bundle(channels);
    ASSERT_EQ(bundles.size(), kProgramme);
    for (qint64 p = 1; p <= kProgramme; p += 97) {
        QList<qint64> ids;
        for (const LiveChannel &c : bundles[p - 1].variants)
            ids.append(c.streamId());
        EXPECT_EQ(ids, (QList<qint64>{p + 2 * kProgramme, p + kProgramme, p})) << p;
    }
    QList<qint64> gemessen;
    for (const LiveChannel &c : bundles.last().variants)
        gemessen.append(c.streamId());
    EXPECT_EQ(gemessen, (QList<qint64>{kProgramme, 3 * kProgramme, 2 * kProgramme}));
}

TEST_F(QualityVariantsTest, BundlesRealPlaylistsWithoutHidingAChannelBehindAnother)
{
    const auto bundled = [](const char *file) {
        const M3uContent playlist = parseM3u(test::fixture(QStringLiteral("m3u/") + QLatin1String(file)));
        QList<QStringList> out;
        for (const ChannelBundle &bundle : QualityVariants::bundle(playlist.liveChannels)) {
            QStringList variants;
            for (const LiveChannel &c : bundle.variants)
                variants.append(c.name());
            out.append(variants);
        }
        return out;
    };

    const QList<QStringList> plus = bundled("plus_and_markers.m3u");
    EXPECT_EQ(plus, (QList<QStringList>{
                        {"CCTV-5"},
                        {"CCTV-5+"},
                        {"CCTV5"},
                        {"CCTV5+HD"},
                        {"CCTV1HD", "CCTV1"},
                        {"TV3+"},
                        {"TV3"},
                        {"ETV"},
                        {"ETV+"},
                        {"Setanta Sports HD"},
                        {"Setanta Sports+ HD"},
                        {QStringLiteral("Das Erste \u1D34\u1D30"), "Das Erste"},
                    }));

    // A list of distinct Canadian channels, among them "A&E East" and "Game+", stays one bundle a channel.
    const QList<QStringList> canada = bundled("iptv-org_generated_countries_ca.m3u");
    ASSERT_GE(canada.size(), 10);
    for (const QStringList &variants : canada)
        EXPECT_EQ(variants.size(), 1) << variants.join(u'|').toStdString();
    EXPECT_TRUE(canada.contains(QStringList{QStringLiteral("A&E East (720p) [Not 24/7]")}));
    EXPECT_EQ(QualityVariants::baseKey(QStringLiteral("Game+ (720p)")), QStringLiteral("game+"));

    // The German list of 2020 repeats its channels: repeats collapse, the HD entry leads.
    const QList<QStringList> germany = bundled("iptv-org_2020_channels_de.m3u");
    EXPECT_TRUE(germany.contains(QStringList({"Das Erste HD", "Das Erste"})));
    EXPECT_TRUE(germany.contains(QStringList({"Bibel TV HD", "Bibel TV"})));
}
