#include "core/source/m3u_parser.h"

#include "core/models/catalog_arena_builder.h"
#include "core/models/stable_id.h"
#include "core/utils/capped_text.h"
#include "core/utils/lenient_text.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

// The parser works on the UTF-8 bytes and copies only the fields it keeps, still as UTF-8, into the arena
// that all lists of the playlist share: every character that gives the format its structure is ASCII, and
// UTF-8 never uses ASCII bytes inside a longer character, so positions found in the bytes are the positions
// of the decoded text. That keeps a playlist of 100,000 entries well below a tenth of a second and its
// lists smaller than the playlist. Texts that are not valid UTF-8 are mended in a copy that is read instead
// (`mendedTexts`).

namespace tolvek {
namespace {

using uchar = unsigned char;

// Length in bytes of the white-space character at p, or 0. White space is what trimming and "\s" remove in
// the titles of providers: ASCII blanks and line ends, NEL, no-break spaces, the Unicode spaces and the byte
// order mark (which so disappears from the first line of a file).
int wideSpaceAt(const char *pos, const char *end)
{
    const auto *p = reinterpret_cast<const uchar *>(pos);
    const uchar c = p[0];
    const qsizetype left = end - pos;
    if (c == 0xC2)
        return (left >= 2 && (p[1] == 0x85 || p[1] == 0xA0)) ? 2 : 0;
    if (left < 3)
        return 0;
    switch (c) {
    case 0xE1: // U+1680
        return (p[1] == 0x9A && p[2] == 0x80) ? 3 : 0;
    case 0xE2: // U+2000..U+200A, U+2028, U+2029, U+202F, U+205F
        if (p[1] == 0x80)
            return (p[2] <= 0x8A || p[2] == 0xA8 || p[2] == 0xA9 || p[2] == 0xAF) && p[2] >= 0x80 ? 3 : 0;
        return (p[1] == 0x81 && p[2] == 0x9F) ? 3 : 0;
    case 0xE3: // U+3000
        return (p[1] == 0x80 && p[2] == 0x80) ? 3 : 0;
    case 0xEF: // U+FEFF
        return (p[1] == 0xBB && p[2] == 0xBF) ? 3 : 0;
    default:
        return 0;
    }
}

inline int spaceAt(const char *pos, const char *end)
{
    const uchar c = uchar(*pos);
    if (c < 0x80)
        return (c == ' ' || (c >= 0x09 && c <= 0x0D)) ? 1 : 0;
    return wideSpaceAt(pos, end);
}

// Length of the white-space character that ends just before `end`, or 0.
int spaceBefore(const char *begin, const char *end)
{
    const qsizetype left = end - begin;
    if (left >= 1 && uchar(end[-1]) < 0x80)
        return spaceAt(end - 1, end);
    if (left >= 2 && uchar(end[-2]) == 0xC2)
        return spaceAt(end - 2, end);
    if (left >= 3 && spaceAt(end - 3, end) == 3)
        return 3;
    return 0;
}

// The first c in [begin, end), or end.
const char *find(const char *begin, const char *end, char c)
{
    if (begin >= end)
        return end;
    const void *hit = std::memchr(begin, c, size_t(end - begin));
    return hit ? static_cast<const char *>(hit) : end;
}

struct Text
{
    const char *begin = nullptr;
    const char *end = nullptr;

    qsizetype size() const { return end - begin; }
    bool empty() const { return begin == end; }
};

Text trimmed(Text t)
{
    while (t.begin < t.end) {
        const int n = spaceAt(t.begin, t.end);
        if (n == 0)
            break;
        t.begin += n;
    }
    while (t.begin < t.end) {
        const int n = spaceBefore(t.begin, t.end);
        if (n == 0)
            break;
        t.end -= n;
    }
    return t;
}

constexpr std::array<bool, 256> kKeyChars = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[size_t(c)] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
    return table;
}();

bool isKeyChar(char c)
{
    return kKeyChars[uchar(c)];
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Keys consist of ASCII letters, digits and hyphens, which setting bit 5 turns into lower case without
// turning anything into a letter; the names compared with are in lower case.
template <size_t N> quint64 word(const char *p)
{
    static_assert(N <= 8);
    quint64 w = 0;
    std::memcpy(&w, p, N);
    return w;
}

template <size_t N> quint64 lowerWord(const char *key)
{
    return word<N>(key) | word<N>("\x20\x20\x20\x20\x20\x20\x20\x20");
}

enum class Attribute { other, logo, group, guideId, name, description };

Attribute attributeOf(Text key)
{
    const char *k = key.begin;
    switch (key.size()) {
    case 6:
        return lowerWord<6>(k) == word<6>("tvg-id") ? Attribute::guideId : Attribute::other;
    case 8: {
        const quint64 w = lowerWord<8>(k);
        if (w == word<8>("tvg-logo"))
            return Attribute::logo;
        if (w == word<8>("tvg-name"))
            return Attribute::name;
        return w == word<8>("tvg-plot") ? Attribute::description : Attribute::other;
    }
    case 11:
        return lowerWord<8>(k) == word<8>("group-ti") && lowerWord<3>(k + 8) == word<3>("tle") ? Attribute::group
                                                                                               : Attribute::other;
    case 15:
        return lowerWord<8>(k) == word<8>("tvg-desc") && lowerWord<7>(k + 8) == word<7>("ription")
                   ? Attribute::description
                   : Attribute::other;
    default:
        return Attribute::other;
    }
}

// One entry as spans of the input; an empty span is a missing value (empty attribute values count as
// missing anyway).
struct EntryText
{
    Text title, address, logo, group, description, guideId;
};

// Walks the entries of a playlist in file order.
template <typename Sink> void forEachEntry(QByteArrayView utf8, Sink &&sink)
{
    const char *p = utf8.data();
    const char *const end = p + utf8.size();
    EntryText pending;
    std::vector<const char *> quotes;
    while (p < end) {
        const char *newline = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
        const char *lineEnd = newline ? newline : end;
        const Text line = trimmed({p, lineEnd});
        p = newline ? newline + 1 : end;
        if (line.empty())
            continue;
        if (line.begin[0] != '#') {
            if (!pending.title.empty()) {
                pending.address = line;
                sink(pending);
            }
            pending.title = {};
            continue;
        }
        if (line.size() < 7 || std::memcmp(line.begin, "#EXTINF", 7) != 0)
            continue;

        // The quotes of the line, in order, decide both where the title begins and where values are.
        quotes.clear();
        const char *separator = nullptr;
        for (const char *q = line.begin + 7;;) { // "#EXTINF" holds neither quotes nor commas
            const char *quote = find(q, line.end, '"');
            // The title follows the first comma outside quotes, so that commas inside values stay there.
            if (quotes.size() % 2 == 0) {
                const char *comma = std::find(q, quote, ',');
                if (comma != quote) {
                    separator = comma;
                    break;
                }
            }
            if (quote == line.end)
                break;
            quotes.push_back(quote);
            q = quote + 1;
        }
        // A line whose quotes never close falls back to its first comma.
        if (!separator) {
            const char *comma = find(line.begin, line.end, ',');
            if (comma != line.end)
                separator = comma;
        }
        pending = {};
        if (separator)
            pending.title = trimmed({separator + 1, line.end});
        const char *const attrEnd = separator ? separator : line.end;

        // key="value" pairs, one after the other anywhere before the separator: a value opens at a quote
        // after "=" and a key, and closes at the next quote.
        Text name;
        const char *pos = line.begin;
        for (size_t k = 0; k + 1 < quotes.size() && quotes[k + 1] < attrEnd; ++k) {
            const char *eq = quotes[k] - 1;
            if (eq <= pos || *eq != '=' || !isKeyChar(eq[-1]))
                continue;
            const char *keyBegin = eq - 1;
            while (keyBegin > pos && isKeyChar(keyBegin[-1]))
                --keyBegin;
            const char *close = quotes[++k];
            pos = close + 1;
            const Text value{eq + 2, close};
            if (value.empty())
                continue;
            switch (attributeOf({keyBegin, eq})) {
            case Attribute::logo:
                pending.logo = value;
                break;
            case Attribute::group:
                pending.group = value;
                break;
            case Attribute::guideId:
                pending.guideId = value;
                break;
            case Attribute::name:
                name = value;
                break;
            case Attribute::description:
                pending.description = value;
                break;
            case Attribute::other:
                break;
            }
        }
        if (pending.title.empty())
            pending.title = name;
    }
}

// A copy of the playlist whose texts that are not valid UTF-8 (from a panel that writes Latin-1) are mended by the
// lenient rule, each text on its own as every reader does with a JSON string: the titles (tvg-name's where it stands
// in for one), the groups, the descriptions and tvg-id. Addresses and logos keep their bytes as sent. The copy is read
// as any playlist: mending keeps every ASCII byte in its order and adds none, so the copy has the structure of the
// original. None when no text needs mending.
std::optional<QByteArray> mendedTexts(QByteArrayView playlist)
{
    QByteArray out;
    const char *copied = playlist.data();
    forEachEntry(playlist, [&](const EntryText &e) {
        std::array<Text, 4> texts = {e.title, e.group, e.description, e.guideId};
        std::sort(texts.begin(), texts.end(),
                  [](const Text &a, const Text &b) { return std::less<const char *>()(a.begin, b.begin); });
        for (const Text &t : texts) {
            const QByteArrayView bytes(t.begin, t.size());
            if (t.empty() || t.begin < copied || isUtf8(bytes))
                continue;
            if (out.isEmpty())
                out.reserve(playlist.size() + playlist.size() / 8);
            out.append(copied, t.begin - copied);
            out.append(lenientUtf8(bytes));
            copied = t.end;
        }
    });
    if (out.isEmpty())
        return std::nullopt;
    out.append(copied, playlist.data() + playlist.size() - copied);
    return out;
}

bool isAscii(Text t)
{
    const char *p = t.begin;
    quint64 any = 0;
    for (; p + 8 <= t.end; p += 8) {
        quint64 word;
        std::memcpy(&word, p, 8);
        any |= word;
    }
    for (; p < t.end; ++p)
        any |= uchar(*p);
    return (any & 0x8080808080808080ull) == 0;
}

// Whether the texts that the catalogue keeps are UTF-8; nearly all are ASCII, which is cheap to tell.
bool textsAreUtf8(const EntryText &e)
{
    for (const Text &t : {e.title, e.group, e.description})
        if (!isAscii(t) && !isUtf8(QByteArrayView(t.begin, t.size())))
            return false;
    return true;
}

// Most fields are ASCII, and widening them is much cheaper than decoding UTF-8 in general.
QString decoded(Text t)
{
    return isAscii(t) ? QString::fromLatin1(t.begin, t.size()) : QString::fromUtf8(t.begin, t.size());
}

std::optional<QString> decodedOrNone(Text t)
{
    if (t.empty())
        return std::nullopt;
    return decoded(t);
}

int separatorAt(const char *p, const char *end)
{
    if (*p == '.' || *p == '_' || *p == '-')
        return 1;
    return spaceAt(p, end);
}

const char *skipSeparators(const char *p, const char *end)
{
    while (p < end) {
        const int n = separatorAt(p, end);
        if (n == 0)
            break;
        p += n;
    }
    return p;
}

// Up to `most` ASCII digits at p; their value goes to `value`.
const char *digits(const char *p, const char *end, int most, int &value)
{
    value = 0;
    const char *q = p;
    while (q < end && q - p < most && isDigit(*q))
        value = value * 10 + (*q++ - '0');
    return q;
}

struct EpisodeMatch
{
    Text name; ///< the series name, a prefix of the title
    Text rest; ///< what follows the episode number
    int season = 1;
    int episode = 0;
};

// "Name S01E02 rest" with any blanks, dots, underscores or hyphens around the parts, or failing that
// "Name 2x05 rest". The name is the shortest beginning of the title after which the pattern follows; for
// each beginning the pattern has at most one way to match, so both forms are found in linear time.
std::optional<EpisodeMatch> matchEpisode(Text title)
{
    const char *const end = title.end;
    // Most titles hold neither form; a look for its one fixed piece (a digit after "s", a digit on both sides
    // of "x") rules each form out cheaply.
    bool seasonMark = false;
    bool crossMark = false;
    for (const char *p = title.begin; p + 1 < end; ++p) {
        if (!isDigit(p[1]))
            continue;
        if (*p == 's' || *p == 'S')
            seasonMark = true;
        else if (*p == 'x' && p > title.begin && isDigit(p[-1]))
            crossMark = true;
    }
    for (const char *i = title.begin; seasonMark && i <= end; ++i) {
        const char *k = skipSeparators(i, end);
        if (k < end && (*k == 's' || *k == 'S')) {
            EpisodeMatch m;
            const char *afterSeason = digits(k + 1, end, 2, m.season);
            if (afterSeason > k + 1) {
                const char *e = skipSeparators(afterSeason, end);
                if (e < end && (*e == 'e' || *e == 'E')) {
                    const char *afterEpisode = digits(e + 1, end, 3, m.episode);
                    if (afterEpisode > e + 1) {
                        m.name = {title.begin, i};
                        m.rest = {afterEpisode, end};
                        return m;
                    }
                }
            }
        }
        // Every start inside the run of separators ends the run at the same place and fails the same way.
        if (k > i)
            i = k;
    }
    for (const char *i = title.begin; crossMark && i < end; ++i) {
        const char *k = skipSeparators(i, end);
        if (k > i) {
            EpisodeMatch m;
            const char *afterSeason = digits(k, end, 2, m.season);
            if (afterSeason > k && afterSeason < end && *afterSeason == 'x') {
                const char *afterEpisode = digits(afterSeason + 1, end, 3, m.episode);
                if (afterEpisode > afterSeason + 1) {
                    m.name = {title.begin, i};
                    m.rest = {afterEpisode, end};
                    return m;
                }
            }
            i = k;
        }
    }
    return std::nullopt;
}

// Leading blanks, then at least one of - – — : | ·, then blanks; nothing is removed without such a mark.
Text withoutLeadingMarks(Text t)
{
    const char *p = t.begin;
    while (p < t.end) {
        const int n = spaceAt(p, t.end);
        if (n == 0)
            break;
        p += n;
    }
    const char *marksBegin = p;
    while (p < t.end) {
        const auto *u = reinterpret_cast<const uchar *>(p);
        if (*p == '-' || *p == ':' || *p == '|')
            p += 1;
        else if (t.end - p >= 2 && u[0] == 0xC2 && u[1] == 0xB7)
            p += 2;
        else if (t.end - p >= 3 && u[0] == 0xE2 && u[1] == 0x80 && (u[2] == 0x93 || u[2] == 0x94))
            p += 3;
        else
            break;
    }
    if (p == marksBegin)
        return t;
    while (p < t.end) {
        const int n = spaceAt(p, t.end);
        if (n == 0)
            break;
        p += n;
    }
    return {p, t.end};
}

// The year of "(dddd)", the first such group only, when it lies in 1901..2099.
std::optional<int> m3uYearOf(Text title)
{
    const char *p = title.begin;
    while (p < title.end) {
        const char *open = static_cast<const char *>(std::memchr(p, '(', size_t(title.end - p)));
        if (!open)
            return std::nullopt;
        if (title.end - open >= 6 && open[5] == ')' && isDigit(open[1]) && isDigit(open[2]) && isDigit(open[3]) &&
            isDigit(open[4])) {
            const int year = (open[1] - '0') * 1000 + (open[2] - '0') * 100 + (open[3] - '0') * 10 + (open[4] - '0');
            if (year >= 1901 && year <= 2099)
                return year;
            return std::nullopt;
        }
        p = open + 1;
    }
    return std::nullopt;
}

constexpr std::array<bool, 256> kDotOrSlash = [] {
    std::array<bool, 256> table{};
    table['.'] = table['/'] = true;
    return table;
}();

char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c;
}

bool startsWithLower(const char *p, const char *end, std::string_view lower)
{
    if (end - p < qsizetype(lower.size()))
        return false;
    for (size_t i = 0; i < lower.size(); ++i)
        if (lowerAscii(p[i]) != lower[i])
            return false;
    return true;
}

// Addresses of films and episodes: ".mp4", ".mkv", ".avi", ".mov", ".m4v", ".mpg", ".mpeg", "/movie/" or
// "/series/" anywhere, so also inside host names ("fl1.moveonjoy.com").
bool isFilmLike(Text address)
{
    const char *const end = address.end;
    for (const char *p = address.begin; p + 1 < end; ++p) {
        if (!kDotOrSlash[uchar(*p)])
            continue;
        if (*p == '.') {
            const char *q = p + 2;
            switch (lowerAscii(p[1])) {
            case 'm':
                if (startsWithLower(q, end, "p4") || startsWithLower(q, end, "kv") || startsWithLower(q, end, "ov") ||
                    startsWithLower(q, end, "4v") || startsWithLower(q, end, "pg") || startsWithLower(q, end, "peg"))
                    return true;
                break;
            case 'a':
                if (startsWithLower(q, end, "vi"))
                    return true;
                break;
            default:
                break;
            }
        } else if (*p == '/') {
            const char c = lowerAscii(p[1]);
            if ((c == 'm' && startsWithLower(p + 2, end, "ovie/")) ||
                (c == 's' && startsWithLower(p + 2, end, "eries/")))
                return true;
        }
    }
    return false;
}

bool isDotted(Text t)
{
    return !std::memchr(t.begin, ' ', size_t(t.size())) &&
           (std::memchr(t.begin, '.', size_t(t.size())) || std::memchr(t.begin, '_', size_t(t.size())));
}

// Whether cleaning leaves a trimmed text as it is: printable ASCII, no dots or underscores, single blanks.
constexpr std::array<bool, 256> kNotPlain = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[size_t(c)] = c <= ' ' || c >= 0x7F || c == '.' || c == '_';
    return table;
}();

bool isPlain(Text t)
{
    char previous = 0;
    for (const char *p = t.begin; p < t.end; ++p) {
        const char c = *p;
        if (kNotPlain[uchar(c)] && (c != ' ' || previous == ' '))
            return false;
        previous = c;
    }
    return true;
}

// Whether `Builder::cleaned` gives the empty text, without making it.
bool cleansToNothing(Text t)
{
    t = trimmed(t);
    if (t.empty())
        return true;
    if (!isDotted(t))
        return false;
    for (const char *p = t.begin; p < t.end;) {
        if (*p == '.' || *p == '_') {
            ++p;
            continue;
        }
        const int n = spaceAt(p, t.end);
        if (n == 0)
            return false;
        p += n;
    }
    return true;
}

// "S1 E4", the title of an episode without one (two and three digits at most), written into `out`.
std::string_view seasonAndEpisode(int season, int episode, std::array<char, 10> &out)
{
    size_t n = 0;
    auto put = [&](int value) {
        if (value >= 100)
            out[n++] = char('0' + value / 100);
        if (value >= 10)
            out[n++] = char('0' + value / 10 % 10);
        out[n++] = char('0' + value % 10);
    };
    out[n++] = 'S';
    put(season);
    out[n++] = ' ';
    out[n++] = 'E';
    put(episode);
    return {out.data(), n};
}

std::string_view view(Text t)
{
    return {t.begin, size_t(t.size())};
}

Text span(std::string_view v)
{
    return {v.data(), v.data() + v.size()};
}

// Texts of the items as they go into the arena, and their ids.
class ItemTexts
{
public:
    explicit ItemTexts(CatalogArenaBuilder &arena) : m_arena(arena) {}

    // Trims, turns dots and underscores into blanks in names written without a blank ("Die.Serie"), and
    // folds every run of white space into one blank. The view lasts until the next call.
    std::string_view cleaned(Text t)
    {
        t = trimmed(t);
        if (t.empty() || isPlain(t))
            return view(t);
        const bool dotted = isDotted(t);
        m_scratch.clear();
        bool gap = false;
        for (const char *p = t.begin; p < t.end;) {
            int n = spaceAt(p, t.end);
            if (n == 0 && dotted && (*p == '.' || *p == '_'))
                n = 1;
            if (n > 0) {
                gap = true;
                p += n;
                continue;
            }
            if (gap && !m_scratch.empty())
                m_scratch.push_back(' ');
            gap = false;
            m_scratch.push_back(*p++);
        }
        return m_scratch;
    }

    // The hash of the prefix and the text as UTF-16, which for ASCII is the bytes widened.
    qint64 idOf(QStringView prefix, std::string_view utf8)
    {
        m_key.assign(prefix.utf16(), size_t(prefix.size()));
        if (isAscii(span(utf8))) {
            m_key.append(utf8.begin(), utf8.end());
        } else {
            const QString text = decoded(span(utf8));
            m_key.append(QStringView(text).utf16(), size_t(text.size()));
        }
        return stableId(QStringView(m_key.data(), qsizetype(m_key.size())));
    }

    // The id of a series: its name in lower case decides, so that "DIE SERIE" and "Die Serie" are one.
    qint64 seriesIdOf(std::string_view name)
    {
        m_key.assign(u"m3u-series:");
        for (const char c : name) {
            if (static_cast<unsigned char>(c) >= 0x80) {
                const QString lower = decoded(span(name)).toLower();
                m_key.assign(u"m3u-series:");
                m_key.append(QStringView(lower).utf16(), size_t(lower.size()));
                break;
            }
            m_key.push_back(c >= 'A' && c <= 'Z' ? char16_t(c + ('a' - 'A')) : char16_t(c));
        }
        return stableId(QStringView(m_key.data(), qsizetype(m_key.size())));
    }

    // Category id of an item: the group text trimmed, kept once per playlist.
    quint32 category(Text group)
    {
        group = trimmed(group);
        return group.empty() ? 0 : m_arena.shared(view(group));
    }

    ArenaText text(std::string_view utf8) { return m_arena.text(utf8); }
    ArenaText name(std::string_view utf8) { return m_arena.name(utf8); }
    ArenaText textOrNone(Text t) { return t.empty() ? ArenaText() : m_arena.text(view(t)); }
    ArenaText descriptionOrNone(Text t) { return t.empty() ? ArenaText() : m_arena.description(view(t)); }

private:
    CatalogArenaBuilder &m_arena;
    std::string m_scratch;
    std::u16string m_key;
};

enum class Kind : quint8 { live, film, episode };

// An entry remembered between sorting and building, as offsets into the input, so that the lists can be
// allocated at their final size instead of growing (which briefly holds both the old and the new block).
struct Pending
{
    quint32 title, titleSize, address, addressSize, logo, logoSize, group, groupSize, description, descriptionSize;
    Kind kind;
};

} // namespace

QList<M3uEntry> parseM3uEntries(QByteArrayView bytes)
{
    const std::optional<QByteArray> mended = mendedTexts(bytes);
    const QByteArrayView utf8 = mended ? QByteArrayView(*mended) : bytes;
    QList<M3uEntry> entries;
    forEachEntry(utf8, [&](const EntryText &e) {
        entries.append({decoded(e.title), decoded(e.address), decodedOrNone(e.logo), decodedOrNone(e.group),
                        decodedOrNone(e.description), decodedOrNone(e.guideId)});
    });
    return entries;
}

namespace {

M3uContent parsed(QByteArrayView utf8, bool mayMend)
{
    M3uContent content;
    // Offsets are 32 bits wide; no download comes near 4 GiB.
    if (utf8.size() > qsizetype(std::numeric_limits<quint32>::max()))
        return content;
    const char *const base = utf8.data();
    auto offset = [base](Text t) { return t.empty() ? 0u : quint32(t.begin - base); };
    auto size = [](Text t) { return quint32(t.size()); };

    CatalogArenaBuilder arena;
    ItemTexts texts(arena);
    // In blocks, so that nothing is copied while it grows and each block goes as soon as it is built.
    constexpr size_t kBlock = 1024;
    std::vector<std::vector<Pending>> pending;
    qsizetype counts[3] = {0, 0, 0};
    // Checked on the way, so that a clean playlist is not read once more for it.
    bool textsUtf8 = true;
    forEachEntry(utf8, [&](const EntryText &e) {
        textsUtf8 = textsUtf8 && textsAreUtf8(e);
        Kind kind = Kind::live;
        if (isFilmLike(e.address)) {
            kind = Kind::film;
            if (const auto match = matchEpisode(e.title)) {
                if (!cleansToNothing(match->name))
                    kind = Kind::episode;
            }
        }
        ++counts[int(kind)];
        if (pending.empty() || pending.back().size() == kBlock) {
            pending.emplace_back();
            pending.back().reserve(kBlock);
        }
        pending.back().push_back({offset(e.title), size(e.title), offset(e.address), size(e.address), offset(e.logo),
                                  size(e.logo), offset(e.group), size(e.group), offset(e.description),
                                  size(e.description), kind});
    });

    // Texts that are not UTF-8 are mended in a copy, which is read instead.
    if (!textsUtf8 && mayMend) {
        std::vector<std::vector<Pending>>().swap(pending);
        const std::optional<QByteArray> mended = mendedTexts(utf8);
        return parsed(mended ? QByteArrayView(*mended) : utf8, false);
    }

    content.liveChannels.reserve(counts[int(Kind::live)]);
    content.films.reserve(counts[int(Kind::film)]);
    QHash<qint64, qsizetype> seriesIndex;
    auto text = [base](quint32 at, quint32 n) { return Text{base + at, base + at + n}; };

    auto add = [&](const Pending &p) {
        const Text title = text(p.title, p.titleSize);
        const Text logo = text(p.logo, p.logoSize);
        const Text description = text(p.description, p.descriptionSize);
        const std::string_view url = view(text(p.address, p.addressSize));
        switch (p.kind) {
        case Kind::live:
            content.liveChannels.append(LiveChannel(arena, {.streamId = texts.idOf(u"m3u-live:", url),
                                                            .name = texts.name(texts.cleaned(title)),
                                                            .address = texts.text(url),
                                                            .logo = texts.textOrNone(logo),
                                                            .categoryId = texts.category(text(p.group, p.groupSize))}));
            break;
        case Kind::film:
            content.films.append(VodItem(arena, {.streamId = texts.idOf(u"m3u-vod:", url),
                                                 .title = texts.name(texts.cleaned(title)),
                                                 .address = texts.text(url),
                                                 .icon = texts.textOrNone(logo),
                                                 .synopsis = texts.descriptionOrNone(description),
                                                 .year = m3uYearOf(title),
                                                 .categoryId = texts.category(text(p.group, p.groupSize))}));
            break;
        case Kind::episode: {
            const EpisodeMatch match = *matchEpisode(title);
            // The cleaned name lasts until the next cleaning, so the series is done with it first.
            const std::string_view name = texts.cleaned(match.name);
            const qint64 seriesId = texts.seriesIdOf(name);
            if (!seriesIndex.contains(seriesId)) {
                seriesIndex.insert(seriesId, content.series.size());
                content.series.append(SeriesItem(arena, {.seriesId = seriesId,
                                                         .title = texts.name(name),
                                                         .cover = texts.textOrNone(logo),
                                                         .plot = texts.descriptionOrNone(description),
                                                         .lastModified = texts.text({}),
                                                         .year = m3uYearOf(title),
                                                         .categoryId = texts.category(text(p.group, p.groupSize))}));
            }
            std::string_view episodeTitle = texts.cleaned(withoutLeadingMarks(match.rest));
            std::array<char, 10> numbers;
            if (episodeTitle.empty())
                episodeTitle = seasonAndEpisode(match.season, match.episode, numbers);
            content.episodes[seriesId].append(Episode(arena, {.id = texts.idOf(u"m3u-ep:", url),
                                                              .title = texts.name(episodeTitle),
                                                              .address = texts.text(url),
                                                              .season = match.season,
                                                              .episodeNumber = match.episode}));
            break;
        }
        }
    };
    for (std::vector<Pending> &block : pending) {
        for (const Pending &p : block)
            add(p);
        std::vector<Pending>().swap(block);
    }
    for (QList<Episode> &list : content.episodes)
        std::stable_sort(list.begin(), list.end(), [](const Episode &a, const Episode &b) {
            return a.season() != b.season() ? a.season() < b.season() : a.episodeNumber() < b.episodeNumber();
        });
    return content;
}

} // namespace

M3uContent parseM3u(QByteArrayView bytes)
{
    return parsed(bytes, true);
}

QList<VodCategory> categoriesFor(const M3uContent &content, QStringView kind)
{
    QList<VodCategory> categories;
    QHash<QString, qsizetype> index;
    auto count = [&](const std::optional<QString> categoryId) {
        if (!categoryId)
            return;
        const QString id = categoryId->trimmed();
        if (id.isEmpty())
            return;
        const auto it = index.constFind(id);
        if (it != index.cend()) {
            ++*categories[*it].count;
            return;
        }
        index.insert(id, categories.size());
        categories.append({.id = id, .name = cappedName(id), .count = 1});
    };
    if (kind == u"live") {
        for (const LiveChannel &c : content.liveChannels)
            count(c.categoryId());
    } else if (kind == u"vod") {
        for (const VodItem &v : content.films)
            count(v.categoryId());
    } else {
        for (const SeriesItem &s : content.series)
            count(s.categoryId());
    }
    std::stable_sort(categories.begin(), categories.end(),
                     [](const VodCategory &a, const VodCategory &b) { return a.name.toLower() < b.name.toLower(); });
    return categories;
}

} // namespace tolvek
