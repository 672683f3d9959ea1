#include "core/models/catalog_arena_builder.h"
#include "core/models/title_year.h"
#include "core/utils/capped_text.h"
#include "core/utils/huge_pages.h"
#include "core/utils/lenient_text.h"
#include "core/xtream/list_kernel.h"
#include "core/xtream/xtream_parsers.h"
#include "core/xtream/xtream_urls.h"
#include "core/xtream/xtream_values.h"

#include <simdjson.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

// The big lists are read in one forward pass by the JSON walk of the processor's kernel (list_kernel.h), which
// hands over each element's fields as views into the reply; here they become items, their texts going into the
// list's arena as UTF-8, with no QString in between.

namespace tolvek {

namespace {

using namespace xtream_values;
using list_kernel::ArrayRead;
using list_kernel::CategoryFields;
using list_kernel::LiveFields;
using list_kernel::Piece;
using list_kernel::SeriesFields;
using list_kernel::VodFields;

bool isBlank(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

bool isAsciiSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

/// An ASCII byte that trimming keeps; a byte outside ASCII may belong to a Unicode space.
bool isKeptByte(char c)
{
    return static_cast<unsigned char>(c) < 0x80 && !isAsciiSpace(c);
}

/// Trimming (as QString::trimmed) leaves the text as it is.
bool hasKeptEnds(std::string_view text)
{
    return !text.empty() && isKeptByte(text.front()) && isKeptByte(text.back());
}

QString decoded(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

/// The name trimmed as QString::trimmed does, put into the arena. Only names that begin or end with a blank
/// or a byte outside ASCII go through QString.
ArenaText trimmedName(CatalogArenaBuilder &builder, std::string_view utf8)
{
    if (utf8.empty() || hasKeptEnds(utf8))
        return builder.name(utf8);
    return builder.name(QStringView(decoded(utf8).trimmed()));
}

/// The name trimmed and split into title and year as `splitTitleYear` does, the title put into the arena.
/// False when nothing is left of the name, or of a title that was only controls and direction marks.
bool titleAndYear(CatalogArenaBuilder &builder, std::string_view name, ArenaText &title, std::optional<int> &year)
{
    if (hasKeptEnds(name)) {
        year = trailingYear(name);
        std::string_view rest = year ? name.substr(0, name.size() - 6) : name;
        while (!rest.empty() && isAsciiSpace(rest.back()))
            rest.remove_suffix(1);
        if (rest.empty() || isKeptByte(rest.back())) {
            title = builder.name(rest);
            return rest.empty() || !title.utf8().empty();
        }
    }
    const QString trimmed = decoded(name).trimmed();
    if (trimmed.isEmpty())
        return false;
    const TitleYear split = splitTitleYear(trimmed);
    title = builder.name(QStringView(split.title));
    year = split.year;
    return split.title.isEmpty() || !title.utf8().empty();
}

struct Context
{
    explicit Context(QString addressPrefix)
        : builder(std::move(addressPrefix)), liveExtension(builder.sharedText("ts")),
          defaultExtension(builder.sharedText("mp4"))
    {}

    /// "container_extension" trimmed, "mp4" for none, as it ends an address. Most are plain and shared as
    /// they stand.
    ArenaText extension(std::optional<std::string_view> given)
    {
        const std::string_view utf8 = given.value_or(std::string_view());
        const bool plain = !utf8.empty() && std::all_of(utf8.begin(), utf8.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        });
        if (plain)
            return builder.sharedText(utf8);
        const QString trimmed = decoded(utf8).trimmed();
        if (trimmed.isEmpty())
            return defaultExtension;
        const QByteArray segment = StreamUrlBuilder::extensionSegment(trimmed).toUtf8();
        return builder.sharedText(std::string_view(segment.constData(), size_t(segment.size())));
    }

    ArenaText text(std::optional<std::string_view> utf8) { return utf8 ? builder.text(*utf8) : ArenaText(); }
    quint32 category(std::optional<std::string_view> id) { return id ? builder.shared(*id) : 0; }

    CatalogArenaBuilder builder;
    ArenaText liveExtension;
    ArenaText defaultExtension;
};

constexpr size_t kTextBytesPerItem = 32;

/// Builds the items of one list from the fields the kernel read.
template <typename Item, typename Fields> class ItemSink final : public list_kernel::Sink<Fields>
{
public:
    using Build = bool (*)(const Fields &, Context &, Item &);

    ItemSink(Context &context, Build build, double share) : m_context(context), m_build(build), m_share(share) {}

    void expect(size_t elements) override
    {
        // Room for the whole list, judged by the first piece; a big list's room is written right away.
        m_items.reserve(m_share >= 1.0 ? qsizetype(elements) : qsizetype(double(elements) / m_share * 1.02) + 16);
        adviseHugePages(m_items.constData(), size_t(m_items.capacity()) * sizeof(Item));
        // Names and logo addresses: a few dozen bytes per item at least.
        m_context.builder.expectTextBytes(size_t(m_items.capacity()) * kTextBytesPerItem);
    }

    void take(const Fields &fields) override
    {
        Item item;
        if (m_build(fields, m_context, item))
            m_items.append(std::move(item));
    }

    QList<Item> take() { return std::move(m_items); }

private:
    Context &m_context;
    Build m_build;
    double m_share;
    QList<Item> m_items;
};

bool buildLive(const LiveFields &fields, Context &context, LiveChannel &channel)
{
    CatalogArenaBuilder &builder = context.builder;
    const ArenaText name = trimmedName(builder, fields.name);
    if (name.utf8().empty())
        return false;
    channel = LiveChannel(builder, {.streamId = fields.id,
                                    .name = name,
                                    .address = context.liveExtension,
                                    .logo = context.text(fields.logo),
                                    .categoryId = context.category(fields.category),
                                    .archive = fields.archive});
    return true;
}

bool buildVod(const VodFields &fields, Context &context, VodItem &item)
{
    CatalogArenaBuilder &builder = context.builder;
    VodItem::Parts parts{.streamId = fields.id};
    std::optional<int> nameYear;
    if (!titleAndYear(builder, fields.name, parts.title, nameYear))
        return false;
    parts.address = context.extension(fields.extension);
    parts.icon = context.text(fields.icon);
    // A local conversion checks the time-zone file once per film, which costs more than the rest of the
    // parse; the moment is the same, and the record hands it out in UTC form.
    if (fields.added && timeFromSecs(*fields.added, Qt::UTC))
        parts.addedSecs = *fields.added;
    if (fields.rating)
        parts.rating = *fields.rating;
    parts.year = fields.year ? toInt(fields.year) : nameYear;
    parts.tmdbId = toInt(fields.tmdb ? fields.tmdb : fields.tmdbAlt);
    parts.categoryId = context.category(fields.category);
    parts.adult = fields.adult;
    item = VodItem(builder, parts);
    return true;
}

bool buildSeries(const SeriesFields &fields, Context &context, SeriesItem &series)
{
    CatalogArenaBuilder &builder = context.builder;
    SeriesItem::Parts parts{.seriesId = fields.id};
    std::optional<int> nameYear;
    if (!titleAndYear(builder, fields.name, parts.title, nameYear))
        return false;
    parts.cover = context.text(fields.cover);
    parts.plot = fields.plot ? builder.description(*fields.plot) : ArenaText();
    parts.lastModified = builder.text(fields.lastModified);
    if (fields.rating)
        parts.rating = *fields.rating;
    parts.year = fields.year ? toInt(fields.year) : nameYear;
    parts.categoryId = context.category(fields.category);
    series = SeriesItem(builder, parts);
    return true;
}

/// The whole reply as one piece.
class WholeText final : public list_kernel::Pieces
{
public:
    explicit WholeText(QByteArray &text)
        : m_piece{text.constData(), size_t(text.size()), size_t(text.size()) + size_t(text.data_ptr().freeSpaceAtEnd())}
    {}

    bool next(Piece &piece) override
    {
        if (m_done)
            return false;
        piece = m_piece;
        m_done = true;
        return true;
    }

    size_t largest() const override { return m_piece.size; }

private:
    Piece m_piece;
    bool m_done = false;
};

constexpr size_t kPieceBytes = 1 << 20;

/// The index just past the `}` that ends an element when the element after it begins at `keyAt` with
/// the first key (`"key"`, blanks and a colon; a `{`, a comma and the `}` before it, with blanks between).
/// npos when the text there has another shape.
size_t elementEndBefore(std::string_view text, size_t keyAt, size_t keySize)
{
    size_t after = keyAt + keySize;
    while (after < text.size() && isBlank(text[after]))
        ++after;
    if (after == text.size() || text[after] != ':')
        return std::string_view::npos;
    size_t at = keyAt;
    for (const char expected : {'{', ',', '}'}) {
        while (at > 0 && isBlank(text[at - 1]))
            --at;
        if (at == 0 || text[at - 1] != expected)
            return std::string_view::npos;
        --at;
    }
    return at + 1;
}

/// A big list in pieces of about a megabyte, so that the reader's index stays small however large the reply
/// is. A piece ends where one element ends and the next begins with the first element's first key, compact or
/// pretty-printed, and is read as an array of its own. None when the reply does not split that way: the
/// caller then reads it whole. A cut inside a text or a nested list leaves a piece that does not read cleanly,
/// which fails the read, and the caller reads the whole reply then too.
/// A reply that nobody else holds is read where it lies: the separators around a piece become the brackets of
/// its array while it is read, and every byte changed is put back when the split ends. A shared reply is
/// copied piece by piece instead.
class SplitText final : public list_kernel::Pieces
{
public:
    static std::optional<SplitText> of(QByteArray &text)
    {
        std::string_view rest(text.constData(), size_t(text.size()));
        while (!rest.empty() && isBlank(rest.front()))
            rest.remove_prefix(1);
        while (!rest.empty() && isBlank(rest.back()))
            rest.remove_suffix(1);
        if (rest.size() < 2 * kPieceBytes || rest.front() != '[' || rest.back() != ']')
            return std::nullopt;
        rest = rest.substr(1, rest.size() - 2);
        size_t keyAt = 0;
        while (keyAt < rest.size() && isBlank(rest[keyAt]))
            ++keyAt;
        if (keyAt == rest.size() || rest[keyAt] != '{')
            return std::nullopt;
        ++keyAt;
        while (keyAt < rest.size() && isBlank(rest[keyAt]))
            ++keyAt;
        const size_t keyEnd = rest.find('"', keyAt + 1);
        if (keyAt == rest.size() || rest[keyAt] != '"' || keyEnd == std::string_view::npos)
            return std::nullopt;
        const std::string_view key = rest.substr(keyAt, keyEnd + 1 - keyAt);

        SplitText split;
        if (!text.data_ptr().isShared() &&
            qsizetype(text.data_ptr().freeSpaceAtEnd()) >= qsizetype(simdjson::SIMDJSON_PADDING)) {
            split.m_text = text.data();
            split.m_limit = text.constData() + text.size() + text.data_ptr().freeSpaceAtEnd();
        }
        while (!rest.empty()) {
            size_t end = rest.size();
            size_t next = rest.size();
            if (rest.size() > 2 * kPieceBytes) {
                end = std::string_view::npos;
                for (size_t found = rest.find(key, kPieceBytes);
                     found != std::string_view::npos && end == std::string_view::npos;
                     found = rest.find(key, found + 1))
                    end = elementEndBefore(rest, found, key.size());
                if (end == std::string_view::npos)
                    return std::nullopt;
                next = rest.find(',', end) + 1;
            }
            split.m_cuts.push_back(rest.substr(0, end));
            split.m_largest = std::max(split.m_largest, end + 2);
            rest.remove_prefix(next);
        }
        return split;
    }

    SplitText(SplitText &&) noexcept = default;
    SplitText &operator=(SplitText &&) = delete;
    ~SplitText()
    {
        for (auto change = m_changed.rbegin(); change != m_changed.rend(); ++change)
            *change->first = change->second;
    }

    bool next(Piece &piece) override
    {
        if (m_next == m_cuts.size())
            return false;
        const std::string_view cut = m_cuts[m_next++];
        if (m_text) {
            // The byte before a piece is the list's "[" or the comma after the piece before; the byte after it
            // is the list's "]", the comma or a blank.
            char *open = m_text + (cut.data() - m_text) - 1;
            char *close = open + 1 + cut.size();
            for (const auto &[at, bracket] : {std::pair{open, '['}, std::pair{close, ']'}}) {
                m_changed.emplace_back(at, *at);
                *at = bracket;
            }
            piece = Piece{open, cut.size() + 2, size_t(m_limit - open)};
            return true;
        }
        m_buffer.reserve(m_largest + simdjson::SIMDJSON_PADDING);
        m_buffer.assign(1, '[');
        m_buffer.append(cut.data(), cut.size());
        m_buffer.push_back(']');
        piece = Piece{m_buffer.data(), m_buffer.size(), m_buffer.capacity()};
        return true;
    }

    size_t largest() const override { return m_largest; }

    /// The first piece's share of the list.
    double firstShare() const
    {
        size_t total = 0;
        for (const std::string_view cut : m_cuts)
            total += cut.size();
        return total ? double(m_cuts.front().size()) / double(total) : 1.0;
    }

private:
    SplitText() = default;

    std::vector<std::string_view> m_cuts;
    /// The reply when it is read in place, and the end of its room.
    char *m_text = nullptr;
    const char *m_limit = nullptr;
    std::vector<std::pair<char *, char>> m_changed;
    size_t m_next = 0;
    size_t m_largest = 0;
    std::string m_buffer;
};

/// simdjson reads a little past the end of the text; a reply buffer usually has that room already, else it
/// grows in place.
bool ensurePadding(QByteArray &text)
{
    if (qsizetype(text.data_ptr().freeSpaceAtEnd()) < qsizetype(simdjson::SIMDJSON_PADDING))
        text.reserve(text.size() + qsizetype(simdjson::SIMDJSON_PADDING));
    return qsizetype(text.data_ptr().freeSpaceAtEnd()) >= qsizetype(simdjson::SIMDJSON_PADDING);
}

template <typename Fields>
using KernelRead = ArrayRead (*list_kernel::Kernel::*)(list_kernel::Pieces &, list_kernel::Sink<Fields> &);

/// Reads the whole reply with `read`.
template <typename Fields>
ArrayRead readWhole(QByteArray &text, KernelRead<Fields> read, list_kernel::Sink<Fields> &sink)
{
    if (!ensurePadding(text))
        return ArrayRead::broken;
    WholeText whole(text);
    return (list_kernel::activeKernel().*read)(whole, sink);
}

bool readToItsEnd(ArrayRead outcome)
{
    return outcome == ArrayRead::ok || outcome == ArrayRead::textLeftOut;
}

/// Reads `text` with `attempt` (which answers how the read went), and once more mended (`mendedJson`) when that
/// read failed or left an element out for its text: such a reply stays whole and keeps its item. The mended text
/// replaces the reply.
template <typename Attempt> ArrayRead readMendedIfNeeded(QByteArray &text, Attempt attempt)
{
    const ArrayRead outcome = attempt(text);
    if (outcome != ArrayRead::broken && outcome != ArrayRead::textLeftOut)
        return outcome;
    std::optional<QByteArray> mended = mendedJson(text);
    if (!mended)
        return outcome;
    text = std::move(*mended);
    return attempt(text);
}

/// The list in the reply; a failure when the reply is not valid JSON, or valid JSON of another shape (`notAListError`).
template <typename Item, typename Fields>
ProviderResult<QList<Item>> parseArray(ParseJob &job, QStringView kind, KernelRead<Fields> read,
                                       typename ItemSink<Item, Fields>::Build build)
{
    const QString prefix = StreamUrlBuilder(job.baseUrl, kind, job.username, job.password).prefix();
    ProviderResult<QList<Item>> result;
    const auto attempt = [&](QByteArray &text) {
        // The items of an earlier attempt go before the next one builds its own.
        result.value = {};
        if (std::optional<SplitText> pieces = SplitText::of(text)) {
            Context context(prefix);
            ItemSink<Item, Fields> sink(context, build, pieces->firstShare());
            const ArrayRead outcome = (list_kernel::activeKernel().*read)(*pieces, sink);
            if (readToItsEnd(outcome)) {
                result.value = sink.take();
                return outcome;
            }
            pieces.reset();
            // Read whole, a reply that is not UTF-8 fails as its piece did.
            if (outcome == ArrayRead::broken && !isUtf8(text))
                return outcome;
        }
        Context context(prefix);
        ItemSink<Item, Fields> sink(context, build, 1.0);
        const ArrayRead outcome = readWhole(text, read, sink);
        if (readToItsEnd(outcome))
            result.value = sink.take();
        return outcome;
    };
    switch (readMendedIfNeeded(job.text, attempt)) {
    case ArrayRead::ok:
    case ArrayRead::textLeftOut:
        return result;
    case ArrayRead::notAnArray:
        return ProviderResult<QList<Item>>::failed(notAListError(job.text));
    case ArrayRead::broken:
        break;
    }
    return ProviderResult<QList<Item>>::failed(notJsonError());
}

/// The categories with an id and a name.
class CategorySink final : public list_kernel::Sink<CategoryFields>
{
public:
    void expect(size_t elements) override { m_categories.reserve(qsizetype(elements)); }

    void take(const CategoryFields &fields) override
    {
        if (!fields.id || !fields.name)
            return;
        QString name = cappedName(decoded(*fields.name).trimmed());
        if (name.isEmpty())
            return;
        m_categories.append(VodCategory{decoded(*fields.id), std::move(name), toInt(fields.count), fields.adult == 1});
    }

    QList<VodCategory> take() { return std::move(m_categories); }

private:
    QList<VodCategory> m_categories;
};

} // namespace

ProviderResult<QList<LiveChannel>> parseLiveList(ParseJob job)
{
    return parseArray<LiveChannel, LiveFields>(job, u"live", &list_kernel::Kernel::readLive, buildLive);
}

ProviderResult<QList<VodItem>> parseVodList(ParseJob job)
{
    return parseArray<VodItem, VodFields>(job, u"movie", &list_kernel::Kernel::readVod, buildVod);
}

ProviderResult<QList<SeriesItem>> parseSeriesList(ParseJob job)
{
    return parseArray<SeriesItem, SeriesFields>(job, u"series", &list_kernel::Kernel::readSeries, buildSeries);
}

ProviderResult<QList<VodCategory>> readCategories(const QByteArray &body)
{
    QByteArray text = body.isEmpty() ? QByteArrayLiteral("[]") : body;
    QList<VodCategory> categories;
    const auto attempt = [&categories](QByteArray &reply) {
        CategorySink sink;
        const ArrayRead outcome = readWhole(reply, &list_kernel::Kernel::readCategories, sink);
        categories = sink.take();
        return outcome;
    };
    switch (readMendedIfNeeded(text, attempt)) {
    case ArrayRead::ok:
    case ArrayRead::textLeftOut:
        return ProviderResult<QList<VodCategory>>{std::move(categories)};
    case ArrayRead::notAnArray:
        return ProviderResult<QList<VodCategory>>::failed(notAListError(text));
    case ArrayRead::broken:
        break;
    }
    return ProviderResult<QList<VodCategory>>::failed(notJsonError());
}

} // namespace tolvek
