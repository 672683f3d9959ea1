#include "core/utils/quality_variants.h"

#include "core/metadata/title_normalization.h"
#include "core/utils/in_stuecken.h"

#include <QHash>

#include <algorithm>
#include <atomic>
#include <string_view>
#include <utility>
#include <vector>

namespace tolvek {

namespace {

class NoMeasuredHeights final : public MeasuredHeights
{
public:
    std::optional<int> heightOf(qint64) const override { return std::nullopt; }
};

const NoMeasuredHeights kNoMeasuredHeights;
std::atomic<const MeasuredHeights *> g_heights{&kNoMeasuredHeights};

constexpr std::pair<char16_t, char16_t> kSmallCapitals[] = {
    {u'\u029C', u'h'}, {u'\u1D05', u'd'}, {u'\uA730', u'f'}, {u'\u1D1C', u'u'}, {u'\u1D0B', u'k'}, {u'\u0299', u'b'},
    {u'\u1D18', u'p'}, {u'\uA731', u's'}, {u'\u1D07', u'e'}, {u'\u0280', u'r'}, {u'\u1D0F', u'o'}, {u'\u026A', u'i'},
    {u'\u1D1B', u't'}, {u'\u029F', u'l'}, {u'\u0274', u'n'}, {u'\u1D00', u'a'}, {u'\u1D04', u'c'}, {u'\u1D21', u'w'},
    {u'\u1D20', u'v'}, {u'\u0262', u'g'}, {u'\u1D0D', u'm'}, {u'\u028F', u'y'}, {u'\u1D22', u'z'},
};
constexpr char16_t kFirstSmallCapital = u'\u0262';

char16_t plainUnit(char16_t unit)
{
    if (unit < kFirstSmallCapital)
        return unit;
    for (const auto &[from, to] : kSmallCapitals) {
        if (unit == from)
            return to;
    }
    return unit;
}

bool isWordUnit(char16_t unit)
{
    return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z') || (unit >= u'0' && unit <= u'9') ||
           unit == u'_';
}

char16_t asciiLower(char16_t unit)
{
    return unit >= u'A' && unit <= u'Z' ? unit + (u'a' - u'A') : unit;
}

struct Marker
{
    std::string_view word;
    int level;
    bool raw;
};

// Every marker here, and "h.265" (two words, see isH265At), is removed from names; only the first four
// groups carry a level.
constexpr Marker kMarkers[] = {
    {"4k", 2160, false},   {"uhd", 2160, false},   {"2160", 2160, false}, {"2160p", 2160, false}, {"fhd", 1080, false},
    {"1080", 1080, false}, {"1080p", 1080, false}, {"hd", 720, false},    {"720", 720, false},    {"720p", 720, false},
    {"sd", 480, false},    {"480", 480, false},    {"480p", 480, false},  {"hdr", 0, false},      {"hevc", 0, false},
    {"h265", 0, false},    {"10bit", 0, false},    {"raw", 0, true},
};
constexpr qsizetype kLongestMarker = 5;

const Marker *markerNamed(std::string_view word)
{
    for (const Marker &marker : kMarkers) {
        if (marker.word == word)
            return &marker;
    }
    return nullptr;
}

char plainLetter(char16_t unit)
{
    return char(asciiLower(plainUnit(unit)));
}

// The marker that the word [begin, end) spells, its units read by `letter`; none when it spells none.
const Marker *markerAt(QStringView text, qsizetype begin, qsizetype end, char (*letter)(char16_t) = &plainLetter)
{
    if (end - begin > kLongestMarker)
        return nullptr;
    char lower[kLongestMarker];
    for (qsizetype i = begin; i < end; ++i)
        lower[i - begin] = letter(text[i].unicode());
    return markerNamed(std::string_view(lower, std::size_t(end - begin)));
}

bool isDigitUnit(char16_t unit)
{
    return unit >= u'0' && unit <= u'9';
}

// A marker glued to a number at the end of a word ("CCTV1HD", "Sport1FHD") can count like one standing apart; one
// glued to letters ("ARDHD") or followed by more ("HD1") cannot. The start of such a marker in the word [begin, end),
// else -1. Whether it counts is decided for the whole name (see readMarkers).
qsizetype gluedMarkerAt(QStringView text, qsizetype begin, qsizetype end)
{
    for (qsizetype at = end - 1; at > begin && end - at <= kLongestMarker; --at) {
        const char16_t unit = asciiLower(plainUnit(text[at].unicode()));
        if (unit >= u'a' && unit <= u'z' && isDigitUnit(plainUnit(text[at - 1].unicode())) && markerAt(text, at, end))
            return at;
    }
    return -1;
}

// Superscript letters and digits that some providers append as a marker ("Das Erste ᴴᴰ"), and what they stand
// for. A run of them is a word of its own.
constexpr std::pair<char16_t, char> kSuperscripts[] = {
    {u'\u1D34', 'h'}, {u'\u1D30', 'd'}, {u'\u1DA0', 'f'}, {u'\u1D41', 'u'}, {u'\u02E2', 's'},
    {u'\u1D37', 'k'}, {u'\u2074', '4'}, {u'\u1D3F', 'r'}, {u'\u1D2C', 'a'}, {u'\u1D42', 'w'},
};

char superscriptLetter(char16_t unit)
{
    for (const auto &[from, to] : kSuperscripts) {
        if (unit == from)
            return to;
    }
    return 0;
}

// The end of the run of superscripts that starts at `begin`.
qsizetype superscriptEnd(QStringView text, qsizetype begin)
{
    qsizetype end = begin;
    while (end < text.size() && superscriptLetter(text[end].unicode()))
        ++end;
    return end;
}

// The end of the word of word characters that starts at `begin`.
qsizetype wordEnd(QStringView text, qsizetype begin)
{
    qsizetype end = begin;
    while (end < text.size() && isWordUnit(plainUnit(text[end].unicode())))
        ++end;
    return end;
}

// "h.265" spans two words; `end` is the end of the word "h".
bool isH265At(QStringView text, qsizetype begin, qsizetype end)
{
    if (end - begin != 1 || asciiLower(plainUnit(text[begin].unicode())) != u'h')
        return false;
    if (end + 4 > text.size() || text.sliced(end, 4) != u".265")
        return false;
    return end + 4 == text.size() || !isWordUnit(plainUnit(text[end + 4].unicode()));
}

struct NameQuality
{
    int level = 0;
    bool raw = false;
};

struct MarkerScan
{
    NameQuality quality;
    bool gluedCut = false;
    // Whether a letter of any script is left of the name without its markers.
    bool letterLeft = false;
};

bool hasLetter(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); });
}

// One pass over the markers of `text`, those glued to a number included where `glued`. Writes the text without
// markers, each marker one space, to `stripped` (empty) when given.
MarkerScan scanMarkers(QStringView text, bool glued, QString *stripped)
{
    MarkerScan scan;
    const auto take = [&](const Marker *marker) {
        scan.quality.level = std::max(scan.quality.level, marker->level);
        scan.quality.raw = scan.quality.raw || marker->raw;
        if (stripped)
            stripped->append(u' ');
    };
    const auto keep = [&](qsizetype begin, qsizetype end) {
        const QStringView part = text.sliced(begin, end - begin);
        scan.letterLeft = scan.letterLeft || hasLetter(part);
        if (stripped)
            stripped->append(part);
    };
    for (qsizetype i = 0; i < text.size();) {
        if (superscriptLetter(text[i].unicode())) {
            const qsizetype end = superscriptEnd(text, i);
            if (const Marker *marker = markerAt(text, i, end, &superscriptLetter))
                take(marker);
            else
                keep(i, end);
            i = end;
            continue;
        }
        if (!isWordUnit(plainUnit(text[i].unicode()))) {
            keep(i, i + 1);
            ++i;
            continue;
        }
        const qsizetype end = wordEnd(text, i);
        if (const Marker *marker = markerAt(text, i, end)) {
            take(marker);
        } else if (isH265At(text, i, end)) {
            if (stripped)
                stripped->append(u' ');
            i = end + 4;
            continue;
        } else if (const qsizetype at = glued ? gluedMarkerAt(text, i, end) : -1; at >= 0) {
            keep(i, at);
            take(markerAt(text, at, end));
            scan.gluedCut = true;
        } else {
            keep(i, end);
        }
        i = end;
    }
    return scan;
}

// A name is never cut down to nothing or to bare numbers by markers glued to them: "4HD" and "7HD" are names, while
// "CCTV1HD" and "4HD Plus" lose their markers.
MarkerScan readMarkers(QStringView text, QString *stripped)
{
    MarkerScan scan = scanMarkers(text, true, stripped);
    if (!scan.gluedCut || scan.letterLeft)
        return scan;
    if (stripped)
        stripped->clear();
    return scanMarkers(text, false, stripped);
}

NameQuality qualityOf(QStringView text)
{
    return readMarkers(text, nullptr).quality;
}

QString stripMarkers(QStringView plain)
{
    QString out;
    out.reserve(plain.size());
    readMarkers(plain, &out);
    return out;
}

QString label(NameQuality quality)
{
    QString text;
    switch (quality.level) {
    case 2160:
        text = QStringLiteral("4K");
        break;
    case 1080:
        text = QStringLiteral("FHD");
        break;
    case 720:
        text = QStringLiteral("HD");
        break;
    case 480:
        text = QStringLiteral("SD");
        break;
    default:
        return quality.raw ? QStringLiteral("RAW") : QStringLiteral("Standard");
    }
    return quality.raw ? text + QLatin1String(" RAW") : text;
}

int autoRankOf(NameQuality quality, qint64 streamId)
{
    if (const auto height = MeasuredHeights::current().heightOf(streamId); height && *height > 0)
        return *height;
    return quality.raw ? -1 : quality.level;
}

// Channels or groups per piece of the work that a long list spreads over the pool's threads.
constexpr qsizetype kGruppenStueck = 8'192;

// The quality marks of every channel's name, a long list's in pieces on the pool's threads.
std::vector<NameQuality> qualitiesOf(const QList<LiveChannel> &channels)
{
    std::vector<NameQuality> qualities(std::size_t(channels.size()));
    inStuecken(channels.size(), kGruppenStueck, [&channels, &qualities](qsizetype ab, qsizetype bis) {
        for (qsizetype i = ab; i < bis; ++i)
            qualities[std::size_t(i)] = qualityOf(channels[i].name());
    });
    return qualities;
}

} // namespace

const MeasuredHeights &MeasuredHeights::current()
{
    return *g_heights.load(std::memory_order_acquire);
}

void MeasuredHeights::install(const MeasuredHeights *source)
{
    g_heights.store(source ? source : &kNoMeasuredHeights, std::memory_order_release);
}

QString QualityVariants::translit(QStringView text)
{
    QString out = text.toString();
    for (QChar &c : out)
        c = QChar(plainUnit(c.unicode()));
    return out;
}

QString QualityVariants::baseKey(QStringView name)
{
    // The keys of a million channels are made while the list waits for its first rows, so only the key itself is
    // allocated: a name without small capitals, nearly every one, is read as it is instead of copied first, and
    // the name without markers is a step in a buffer that each thread keeps.
    thread_local QString ohneMarker;
    ohneMarker.resize(0);
    const bool kapitaelchen =
        std::any_of(name.begin(), name.end(), [](QChar c) { return c.unicode() >= kFirstSmallCapital; });
    readMarkers(kapitaelchen ? QStringView(translit(name)) : name, &ohneMarker);
    // "+" and "&" tell channels apart: "CCTV-5+" is not "CCTV-5", "TV3+" not "TV3".
    return normalizeName(ohneMarker, u"+&");
}

QString QualityVariants::cleanName(QStringView name)
{
    return stripMarkers(translit(name)).simplified();
}

int QualityVariants::rank(QStringView name, QStringView categoryName)
{
    return std::max(qualityOf(name).level, qualityOf(categoryName).level);
}

bool QualityVariants::isRaw(QStringView name)
{
    return qualityOf(name).raw;
}

QString QualityVariants::labelFor(QStringView name)
{
    return label(qualityOf(name));
}

QString QualityVariants::labelForRank(int rank)
{
    return label(NameQuality{rank, false});
}

int QualityVariants::autoRank(QStringView name, qint64 streamId)
{
    return autoRankOf(qualityOf(name), streamId);
}

TextReihe QualityVariants::baseKeys(const QList<LiveChannel> &channels)
{
    TextReihe keys;
    keys.reserve(channels.size(), 0);
    for (const LiveChannel &channel : channels)
        keys.append(baseKey(channel.name()));
    keys.squeeze();
    return keys;
}

QList<ChannelBundle> QualityVariants::bundle(const QList<LiveChannel> &channels)
{
    return bundle(channels, baseKeys(channels));
}

QList<ChannelBundle> QualityVariants::bundle(const QList<LiveChannel> &channels, const TextReihe &keys)
{
    const BundlePlaces made = bundlePlaces(channels, keys);
    QList<ChannelBundle> bundles(qsizetype(made.ends.size()));
    quint32 from = 0;
    for (std::size_t b = 0; b < made.ends.size(); ++b) {
        QList<LiveChannel> &variants = bundles[qsizetype(b)].variants;
        variants.reserve(made.ends[b] - from);
        for (; from < made.ends[b]; ++from)
            variants.append(channels[made.places[from]]);
    }
    return bundles;
}

BundlePlaces QualityVariants::bundlePlaces(const QList<LiveChannel> &channels, const TextReihe &keys)
{
    struct Entry
    {
        quint32 index;
        int autoRank;
        NameQuality quality;
    };
    // A large provider's channels are mostly programmes of their own: the groups lie side by side in one array
    // instead of one allocation each. Every channel's group, in order of first appearance, and the groups' sizes.
    // The keys are looked at where they stand, not copied.
    QHash<TextSicht, qsizetype> groupOfKey;
    groupOfKey.reserve(channels.size());
    std::vector<qsizetype> groupOf(std::size_t(channels.size()));
    std::vector<qsizetype> starts;
    for (qsizetype i = 0; i < channels.size(); ++i) {
        const TextSicht key{keys.text(i)};
        auto it = groupOfKey.constFind(key);
        if (it == groupOfKey.constEnd()) {
            it = groupOfKey.insert(key, qsizetype(starts.size()));
            starts.push_back(0);
        }
        groupOf[std::size_t(i)] = *it;
        ++starts[std::size_t(*it)];
    }
    groupOfKey = {};
    qsizetype at = 0;
    for (qsizetype &start : starts)
        at += std::exchange(start, at);
    // Each group's channels in list order.
    std::vector<Entry> entries(std::size_t(channels.size()));
    {
        std::vector<qsizetype> next = starts;
        const std::vector<NameQuality> qualities = qualitiesOf(channels);
        for (qsizetype i = 0; i < channels.size(); ++i) {
            const NameQuality quality = qualities[std::size_t(i)];
            qsizetype &platz = next[std::size_t(groupOf[std::size_t(i)])];
            entries[std::size_t(platz++)] = {quint32(i), autoRankOf(quality, channels[i].streamId()), quality};
        }
    }
    groupOf = {};

    // Each group is ordered and thinned on its own, a long list's groups in pieces on the pool's threads; what a
    // group keeps moves to its front, and `kept` says how much.
    std::vector<quint32> kept(starts.size());
    inStuecken(qsizetype(starts.size()), kGruppenStueck, [&starts, &entries, &kept](qsizetype ab, qsizetype bis) {
        for (std::size_t g = std::size_t(ab); g < std::size_t(bis); ++g) {
            const auto begin = entries.begin() + starts[g];
            const auto end = g + 1 < starts.size() ? entries.begin() + starts[g + 1] : entries.end();
            std::stable_sort(begin, end, [](const Entry &a, const Entry &b) { return a.autoRank > b.autoRank; });
            // The label follows from level and RAW mark, so those two with the rank identify a variant.
            auto out = begin;
            for (auto entry = begin; entry != end; ++entry) {
                const bool seen = std::any_of(begin, out, [&](const Entry &other) {
                    return other.autoRank == entry->autoRank && other.quality.level == entry->quality.level &&
                           other.quality.raw == entry->quality.raw;
                });
                if (!seen)
                    *out++ = *entry;
            }
            kept[g] = quint32(out - begin);
        }
    });
    BundlePlaces made;
    made.ends.reserve(starts.size());
    made.places.reserve(entries.size());
    for (std::size_t g = 0; g < starts.size(); ++g) {
        for (quint32 k = 0; k < kept[g]; ++k)
            made.places.push_back(entries[std::size_t(starts[g]) + k].index);
        made.ends.push_back(quint32(made.places.size()));
    }
    made.places.shrink_to_fit();
    return made;
}

QString ChannelBundle::displayName() const
{
    return QualityVariants::cleanName(variants.first().name());
}

QString ChannelBundle::qualitySummary() const
{
    QStringList labels;
    labels.reserve(variants.size());
    for (const LiveChannel &channel : variants)
        labels.append(QualityVariants::labelFor(channel.name()));
    return labels.join(QStringLiteral(" \u00B7 "));
}

const LiveChannel &ChannelBundle::lowest() const
{
    for (qsizetype i = variants.size() - 1; i >= 0; --i) {
        if (QualityVariants::autoRank(variants[i].name(), variants[i].streamId()) >= 0)
            return variants[i];
    }
    return variants.last();
}

} // namespace tolvek
