#include "core/utils/quality_variants.h"

#include "core/metadata/title_normalization.h"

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

// A marker glued to the number that ends a name ("CCTV1HD", "Sport1FHD") counts like one standing apart; one glued
// to letters ("ARDHD") or followed by more ("HD1") does not. The start of such a marker in the word [begin, end),
// else -1.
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

NameQuality qualityOf(QStringView text)
{
    NameQuality quality;
    const auto take = [&](const Marker *marker) {
        if (!marker)
            return;
        quality.level = std::max(quality.level, marker->level);
        quality.raw = quality.raw || marker->raw;
    };
    for (qsizetype i = 0; i < text.size();) {
        if (superscriptLetter(text[i].unicode())) {
            const qsizetype end = superscriptEnd(text, i);
            take(markerAt(text, i, end, &superscriptLetter));
            i = end;
            continue;
        }
        if (!isWordUnit(plainUnit(text[i].unicode()))) {
            ++i;
            continue;
        }
        const qsizetype end = wordEnd(text, i);
        if (const Marker *marker = markerAt(text, i, end)) {
            take(marker);
        } else if (const qsizetype glued = gluedMarkerAt(text, i, end); glued >= 0) {
            take(markerAt(text, glued, end));
        }
        i = end;
    }
    return quality;
}

// Each marker becomes one space.
QString stripMarkers(QStringView plain)
{
    QString out;
    out.reserve(plain.size());
    for (qsizetype i = 0; i < plain.size();) {
        if (superscriptLetter(plain[i].unicode())) {
            const qsizetype end = superscriptEnd(plain, i);
            if (markerAt(plain, i, end, &superscriptLetter))
                out.append(u' ');
            else
                out.append(plain.sliced(i, end - i));
            i = end;
            continue;
        }
        if (!isWordUnit(plain[i].unicode())) {
            out.append(plain[i++]);
            continue;
        }
        const qsizetype end = wordEnd(plain, i);
        if (markerAt(plain, i, end)) {
            out.append(u' ');
        } else if (isH265At(plain, i, end)) {
            out.append(u' ');
            i = end + 4;
            continue;
        } else if (const qsizetype glued = gluedMarkerAt(plain, i, end); glued >= 0) {
            out.append(plain.sliced(i, glued - i));
            out.append(u' ');
        } else {
            out.append(plain.sliced(i, end - i));
        }
        i = end;
    }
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
    // "+" and "&" tell channels apart: "CCTV-5+" is not "CCTV-5", "TV3+" not "TV3".
    return normalizeName(stripMarkers(translit(name)), u"+&");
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

int QualityVariants::autoRank(QStringView name, qint64 streamId)
{
    return autoRankOf(qualityOf(name), streamId);
}

QList<ChannelBundle> QualityVariants::bundle(const QList<LiveChannel> &channels)
{
    struct Entry
    {
        qsizetype index;
        int autoRank;
        NameQuality quality;
    };
    QHash<QString, qsizetype> groupOfKey;
    std::vector<std::vector<Entry>> groups;
    for (qsizetype i = 0; i < channels.size(); ++i) {
        const LiveChannel &channel = channels[i];
        const QString name = channel.name();
        const QString key = baseKey(name);
        auto it = groupOfKey.constFind(key);
        if (it == groupOfKey.constEnd()) {
            it = groupOfKey.insert(key, qsizetype(groups.size()));
            groups.emplace_back();
        }
        const NameQuality quality = qualityOf(name);
        groups[std::size_t(*it)].push_back({i, autoRankOf(quality, channel.streamId()), quality});
    }

    QList<ChannelBundle> bundles;
    bundles.reserve(qsizetype(groups.size()));
    std::vector<Entry> kept;
    for (std::vector<Entry> &group : groups) {
        std::stable_sort(group.begin(), group.end(),
                         [](const Entry &a, const Entry &b) { return a.autoRank > b.autoRank; });
        // The label follows from level and RAW mark, so those two with the rank identify a variant.
        kept.clear();
        ChannelBundle bundle;
        for (const Entry &entry : group) {
            const bool seen = std::any_of(kept.begin(), kept.end(), [&](const Entry &other) {
                return other.autoRank == entry.autoRank && other.quality.level == entry.quality.level &&
                       other.quality.raw == entry.quality.raw;
            });
            if (seen)
                continue;
            kept.push_back(entry);
            bundle.variants.append(channels[entry.index]);
        }
        bundles.append(std::move(bundle));
    }
    return bundles;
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
