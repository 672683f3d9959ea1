/*
 * Packs the texts of a catalogue list into growing blocks and reads them back. The builder writes
 * each non-empty text as a length header and UTF-8 bytes into space cut from the current block by
 * `room`, and the returned `ArenaText` is just a pointer to that header. Repeated texts can also
 * be kept as `QString`s in the arena, where records name them by an index that starts at 1. The
 * blocks belong to the arena, so texts outlive the builder as long as a record still refers to the
 * arena.
 */
#include "core/models/catalog_arena.h"
#include "core/models/catalog_arena_builder.h"
#include "core/utils/capped_text.h"
#include "core/utils/huge_pages.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>

namespace tolvek {

namespace {

// A length below 255 takes one byte; a longer text has 255 and then its length in four bytes.
constexpr unsigned char kLongText = 255;
constexpr size_t kLongHeader = 1 + sizeof(quint32);

// Every empty text is this one.
constexpr char kEmpty[1] = {0};

constexpr size_t kFirstBlock = 512;
constexpr size_t kLargestBlock = 2 * kHugePageBytes;

} // namespace

std::string_view ArenaText::utf8() const
{
    // The null text and the empty text both give an empty view; only `isNull` tells them apart.
    if (!m_at)
        return {};
    const auto length = static_cast<unsigned char>(m_at[0]);
    if (length != kLongText)
        return {m_at + 1, length};
    quint32 longLength = 0;
    // Texts are stored without alignment, so the four length bytes may begin at any address and
    // have to be copied out.
    std::memcpy(&longLength, m_at + 1, sizeof longLength);
    return {m_at + kLongHeader, longLength};
}

QString ArenaText::toString() const
{
    const std::string_view bytes = utf8();
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

std::optional<QString> ArenaText::toOptional() const
{
    if (!m_at)
        return std::nullopt;
    return toString();
}

std::optional<QString> CatalogArena::shared(const CatalogArena *arena, quint32 index)
{
    if (const QString *text = sharedText(arena, index))
        return *text;
    return std::nullopt;
}

const QString *CatalogArena::sharedText(const CatalogArena *arena, quint32 index)
{
    // Index 0 is kept for "none", so with three shared texts 1 to 3 are valid and 3 reads element
    // 2.
    if (!arena || index == 0 || index > quint32(arena->m_shared.size()))
        return nullptr;
    return &arena->m_shared[qsizetype(index) - 1];
}

QString CatalogArena::address(const CatalogArena *arena, qint64 id, ArenaText address)
{
    if (!arena || arena->m_addressPrefix.isEmpty())
        return address.toString();
    return addressFrom(arena->m_addressPrefix, id, address.toString());
}

QString CatalogArena::addressFrom(const QString &prefix, qint64 id, QStringView extension)
{
    // The longest qint64 takes 20 characters with its sign. `to_chars` adds no terminator, so the
    // length comes from `end`.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, id).ptr;
    QString out;
    out.reserve(prefix.size() + (end - digits) + 1 + extension.size());
    out.append(prefix);
    out.append(QLatin1StringView(digits, end - digits));
    out.append(QLatin1Char('.'));
    out.append(extension);
    return out;
}

// `m_arena` is the writable view of the arena that `m_ref` owns; records receive only the const
// reference.
CatalogArenaBuilder::CatalogArenaBuilder(QString addressPrefix)
    : m_arena(new CatalogArena), m_ref(m_arena), m_nextBlock(kFirstBlock)
{
    m_arena->m_addressPrefix = std::move(addressPrefix);
}

CatalogArenaBuilder::~CatalogArenaBuilder() = default;

void CatalogArenaBuilder::expectTextBytes(size_t bytes)
{
    // Only raises the size of the next block; what is left of the current one is still used first.
    // Smaller estimates change nothing, and doubling from the first block serves them.
    if (bytes >= kHugePageBytes)
        m_nextBlock = std::max(m_nextBlock, std::min(std::bit_ceil(bytes), kLargestBlock));
}

char *CatalogArenaBuilder::room(size_t size, size_t alignment)
{
    // Alignments are powers of two, so a mask does the division's work.
    const size_t skip = size_t(-reinterpret_cast<quintptr>(m_free)) & (alignment - 1);
    if (!m_free || skip + size > m_left) {
        // Small lists stay small: blocks double as the list grows. A list that has filled a few megabytes is
        // big and gets blocks of huge pages, which it fills in a few faults. Such a block is allocated with a
        // huge page more than it uses, so that it can begin on a huge page; the spare part is never written
        // and takes no memory.
        const size_t block = std::max(size, m_nextBlock);
        const bool huge = block >= kHugePageBytes;
        // Doubles the planned size, not the size just allocated, so one very long text does not
        // make the following blocks jump.
        m_nextBlock = std::min(m_nextBlock * 2, kLargestBlock);
        m_arena->m_blocks.push_back(std::make_unique_for_overwrite<char[]>(huge ? block + kHugePageBytes : block));
        m_free = m_arena->m_blocks.back().get();
        if (huge) {
            // The outer remainder keeps an already aligned start where it is instead of moving it
            // a whole huge page. The shift is always less than the extra huge page, so `block`
            // bytes still fit behind it.
            m_free += (kHugePageBytes - reinterpret_cast<quintptr>(m_free) % kHugePageBytes) % kHugePageBytes;
            adviseHugePages(m_free, block);
        }
        m_left = block;
        // The fresh block starts aligned for ordinary types and holds at least `size` bytes, so
        // the second pass succeeds.
        return room(size, alignment);
    }
    char *at = m_free + skip;
    m_free = at + size;
    m_left -= skip + size;
    return at;
}

// The empty text takes no arena space: it points to the static zero byte, which reads back as
// length 0. A text of 254 bytes has a one-byte header, one of 255 bytes the five-byte header,
// because the value 255 itself marks the long form.
ArenaText CatalogArenaBuilder::text(std::string_view utf8)
{
    if (utf8.empty())
        return ArenaText(kEmpty);
    const bool isLong = utf8.size() >= kLongText;
    const size_t header = isLong ? kLongHeader : 1;
    char *at = room(header + utf8.size(), 1);
    if (isLong) {
        at[0] = char(kLongText);
        const auto length = quint32(utf8.size());
        std::memcpy(at + 1, &length, sizeof length);
    } else {
        at[0] = char(utf8.size());
    }
    std::memcpy(at + header, utf8.data(), utf8.size());
    return ArenaText(at);
}

// A null `QString` is stored as the empty text here, not as the null text; only the overloads for
// optionals can give null.
ArenaText CatalogArenaBuilder::text(QStringView text)
{
    if (text.isEmpty())
        return ArenaText(kEmpty);
    const QByteArray utf8 = text.toUtf8();
    return this->text(std::string_view(utf8.constData(), size_t(utf8.size())));
}

ArenaText CatalogArenaBuilder::name(std::string_view utf8)
{
    // A name that needs no capping is copied as UTF-8 directly, which saves the way through UTF-16
    // and back.
    if (isKeptName(utf8))
        return text(utf8);
    // The temporary capped string lives until `text` returns, and by then its bytes are in the
    // arena.
    return text(QStringView(cappedName(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())))));
}

ArenaText CatalogArenaBuilder::name(QStringView name)
{
    return isKeptName(name) ? text(name) : text(QStringView(cappedName(name.toString())));
}

ArenaText CatalogArenaBuilder::description(std::string_view utf8)
{
    if (isKeptDescription(utf8))
        return text(utf8);
    return text(QStringView(cappedDescription(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())))));
}

ArenaText CatalogArenaBuilder::description(const std::optional<QString> &text)
{
    return text ? this->text(QStringView(cappedDescription(*text))) : ArenaText();
}

ArenaText CatalogArenaBuilder::text(const std::optional<QString> &text)
{
    return text ? this->text(QStringView(*text)) : ArenaText();
}

ArenaText CatalogArenaBuilder::copy(ArenaText text)
{
    // Without this check a null text would come back as an empty one, since `utf8` gives an empty
    // view for both.
    return text.isNull() ? ArenaText() : this->text(text.utf8());
}

ArenaText CatalogArenaBuilder::sharedText(std::string_view utf8)
{
    const auto known = m_sharedTexts.find(utf8);
    if (known != m_sharedTexts.end())
        return known->second;
    const ArenaText stored = text(utf8);
    // The key is the view of the stored copy, not the caller's, whose bytes may be gone after this
    // call.
    m_sharedTexts.emplace(stored.utf8(), stored);
    return stored;
}

// Keeps a new text twice: as a `QString` that readers get without conversion, and as UTF-8 in the
// arena as the key for later lookups. An empty text gets an index like any other and so stays
// distinct from none.
quint32 CatalogArenaBuilder::shared(std::string_view utf8, const QString *exact)
{
    const auto known = m_sharedIndex.find(utf8);
    if (known != m_sharedIndex.end())
        return known->second;
    m_arena->m_shared.append(exact ? *exact : QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
    // Taken after the append, so the first text gets 1 and 0 remains free for "none".
    const auto index = quint32(m_arena->m_shared.size());
    m_sharedIndex.emplace(text(utf8).utf8(), index);
    return index;
}

quint32 CatalogArenaBuilder::shared(std::string_view utf8)
{
    return shared(utf8, nullptr);
}

quint32 CatalogArenaBuilder::shared(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    return shared(std::string_view(utf8.constData(), size_t(utf8.size())), &text);
}

quint32 CatalogArenaBuilder::shared(const std::optional<QString> &text)
{
    return text ? shared(*text) : 0;
}

} // namespace tolvek
