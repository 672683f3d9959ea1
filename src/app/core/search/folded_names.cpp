#include "core/search/folded_names.h"

#include "core/utils/in_stuecken.h"

#include <QHash>

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <array>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tolvek {

namespace {

constexpr char16_t kSeparator = u'\0';

bool sameMiddle(const char16_t *at, const char16_t *needle, qsizetype length)
{
    return length <= 2 || std::equal(needle + 1, needle + length - 1, at + 1);
}

/// The first position at or after `from` where `needle` (at least one code unit) starts in `hay`; −1 when
/// there is none. Candidates are found by comparing the needle's first and last code units at eight
/// positions at once.
qsizetype findFrom(const char16_t *hay, qsizetype size, qsizetype from, const char16_t *needle, qsizetype length)
{
    const qsizetype lastStart = size - length;
    const char16_t first = needle[0];
    const char16_t last = needle[length - 1];
    qsizetype i = from;
#if defined(__SSE2__)
    const __m128i firsts = _mm_set1_epi16(short(first));
    const __m128i lasts = _mm_set1_epi16(short(last));
    for (; i + 7 <= lastStart; i += 8) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(hay + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(hay + i + length - 1));
        unsigned mask =
            unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi16(a, firsts), _mm_cmpeq_epi16(b, lasts))));
        while (mask) {
            const int bit = __builtin_ctz(mask);
            const qsizetype at = i + bit / 2;
            if (sameMiddle(hay + at, needle, length))
                return at;
            mask &= ~(3u << bit);
        }
    }
#endif
    for (; i <= lastStart; ++i)
        if (hay[i] == first && hay[i + length - 1] == last && sameMiddle(hay + i, needle, length))
            return i;
    return -1;
}

bool isAscii(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// Whether `text` is composed (NFC) already, as most names are: then composing it would only copy it.
bool isComposed(QStringView text)
{
    static const UNormalizer2 *const nfc = [] {
        UErrorCode status = U_ZERO_ERROR;
        const UNormalizer2 *instance = unorm2_getNFCInstance(&status);
        return U_SUCCESS(status) ? instance : nullptr;
    }();
    if (!nfc)
        return false;
    UErrorCode status = U_ZERO_ERROR;
    const UBool composed =
        unorm2_isNormalized(nfc, reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()), &status);
    return U_SUCCESS(status) && composed;
}

QString composedForm(QString text)
{
    return isComposed(text) ? text : text.normalized(QString::NormalizationForm_C);
}

// The first sixteen code units of a name as four numbers that order as the text does, zeros after its end: names
// share long prefixes ("the ", "die nacht "), and with sixteen units most comparisons of the sort end on the numbers
// without reading the names.
struct SortKey
{
    static constexpr qsizetype kUnits = 16;

    std::array<quint64, 4> parts{};
    int item = 0;

    SortKey() = default;
    SortKey(QStringView text, int of) : item(of)
    {
        const qsizetype length = std::min(text.size(), kUnits);
        for (qsizetype i = 0; i < length; ++i)
            parts[size_t(i / 4)] |= quint64(text[i].unicode()) << (16 * (3 - i % 4));
    }
};

// Names per piece of the folding: enough that a piece outweighs handing it to a thread.
constexpr qsizetype kFoldPiece = 4096;
// Names per piece of the sorting and of the layout; the sorted pieces are merged pairwise.
constexpr qsizetype kSortPiece = 8192;

} // namespace

QString FoldedNames::fold(QStringView text)
{
    // Most names are ASCII, where folding is lower-casing and the text is composed already.
    if (isAscii(text))
        return text.toString().toLower();
    const QString composed = composedForm(text.toString());
    const auto *source = reinterpret_cast<const UChar *>(composed.utf16());
    QString folded(composed.size() + 8, Qt::Uninitialized);
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = u_strFoldCase(reinterpret_cast<UChar *>(folded.data()), int32_t(folded.size()), source,
                                   int32_t(composed.size()), U_FOLD_CASE_DEFAULT, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        folded.resize(length);
        status = U_ZERO_ERROR;
        length = u_strFoldCase(reinterpret_cast<UChar *>(folded.data()), int32_t(folded.size()), source,
                               int32_t(composed.size()), U_FOLD_CASE_DEFAULT, &status);
    }
    if (U_FAILURE(status))
        return composed.toCaseFolded();
    folded.resize(length);
    // "İ" folds to "i" and a combining dot; the dot says nothing on a letter that has one anyway.
    for (qsizetype at = folded.indexOf(QChar(0x0307), 1); at > 0; at = folded.indexOf(QChar(0x0307), at)) {
        if (folded[at - 1] == u'i' || folded[at - 1] == u'j')
            folded.remove(at, 1);
        else
            ++at;
    }
    return composedForm(std::move(folded));
}

FoldedNames::FoldedNames(qsizetype count, const std::function<QString(qsizetype item)> &titleOf,
                         const std::function<std::optional<QString>(qsizetype item)> &categoryOf)
{
    // Taking the titles, folding them and sorting is the larger part of the work: its pieces run on the pool's
    // threads as well.
    std::vector<QString> titles(static_cast<size_t>(count));
    std::vector<QString> folded(static_cast<size_t>(count));
    std::vector<SortKey> keys(static_cast<size_t>(count));
    inStuecken(count, kFoldPiece, [&](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i) {
            titles[size_t(i)] = titleOf(i);
            folded[size_t(i)] = fold(titles[size_t(i)]);
            keys[size_t(i)] = SortKey(folded[size_t(i)], int(i));
        }
    });
    // By folded name in code-unit order, equal names in list order.
    const auto before = [&folded](const SortKey &x, const SortKey &y) {
        if (x.parts != y.parts)
            return x.parts < y.parts;
        const QString &a = folded[size_t(x.item)];
        const QString &b = folded[size_t(y.item)];
        // Equal keys of names this short may differ only in what the zeros after their ends hide.
        if (a.size() <= SortKey::kUnits || b.size() <= SortKey::kUnits)
            return a < b;
        return QStringView(a).sliced(SortKey::kUnits) < QStringView(b).sliced(SortKey::kUnits);
    };
    inStuecken(count, kSortPiece,
               [&](qsizetype from, qsizetype to) { std::stable_sort(keys.begin() + from, keys.begin() + to, before); });
    for (qsizetype run = kSortPiece; run < count; run *= 2) {
        const qsizetype pairs = (count + 2 * run - 1) / (2 * run);
        inStuecken(pairs, 1, [&](qsizetype from, qsizetype to) {
            for (qsizetype pair = from; pair < to; ++pair) {
                const auto first = keys.begin() + pair * 2 * run;
                const auto middle = keys.begin() + std::min(count, (pair * 2 + 1) * run);
                const auto last = keys.begin() + std::min(count, (pair + 1) * 2 * run);
                std::inplace_merge(first, middle, last, before);
            }
        });
    }

    m_itemAt.resize(size_t(count));
    m_starts.resize(size_t(count) + 1);
    qsizetype total = 0;
    for (qsizetype position = 0; position < count; ++position) {
        const int item = keys[size_t(position)].item;
        m_itemAt[size_t(position)] = item;
        m_starts[size_t(position)] = total;
        total += folded[size_t(item)].size() + 1;
    }
    m_starts[size_t(count)] = total;

    // The categories are read in list order, the order in which the items lie in memory.
    QHash<QString, int> categoryIndex;
    std::vector<int> categoryOfItem(static_cast<size_t>(count), -1);
    for (qsizetype item = 0; item < count; ++item) {
        const std::optional<QString> category = categoryOf(item);
        if (!category)
            continue;
        auto known = categoryIndex.constFind(*category);
        if (known == categoryIndex.constEnd()) {
            known = categoryIndex.insert(*category, int(m_categoryIds.size()));
            m_categoryIds.append(*category);
        }
        categoryOfItem[size_t(item)] = *known;
    }

    // The titles, folded names and categories in sorted order, laid out by pieces: each piece writes only its own
    // places.
    m_categoryOf.resize(size_t(count));
    m_titles.resize(count);
    m_folded = QString(total, Qt::Uninitialized);
    QString *sortedTitles = m_titles.data();
    QChar *text = m_folded.data();
    inStuecken(count, kSortPiece, [&](qsizetype from, qsizetype to) {
        for (qsizetype position = from; position < to; ++position) {
            const size_t item = size_t(m_itemAt[size_t(position)]);
            sortedTitles[position] = std::move(titles[item]);
            m_categoryOf[size_t(position)] = categoryOfItem[item];
            const QString &name = folded[item];
            QChar *at = std::copy(name.cbegin(), name.cend(), text + m_starts[size_t(position)]);
            *at = QChar(kSeparator);
        }
    });
}

int FoldedNames::rank(QStringView folded, QStringView query)
{
    if (folded == query)
        return 0;
    if (folded.startsWith(query))
        return 1;
    for (qsizetype at = folded.indexOf(query, 1); at > 0; at = folded.indexOf(query, at + 1))
        if (folded[at - 1] == u' ')
            return 2;
    return 3;
}

QStringView FoldedNames::entry(size_t position) const
{
    return QStringView(m_folded).mid(m_starts[position], m_starts[position + 1] - m_starts[position] - 1);
}

std::vector<int> FoldedNames::rankedMatches(const QString &query, const std::function<bool(int position)> &admits) const
{
    std::array<std::vector<int>, 4> byRank;
    const auto take = [&](size_t position) {
        if (admits(int(position)))
            byRank[size_t(rank(entry(position), query))].push_back(int(position));
    };
    if (query.isEmpty())
        return {};
    if (query.contains(QChar(kSeparator))) {
        // The separator cannot stand for itself here: look at each name on its own.
        for (size_t position = 0; position < m_itemAt.size(); ++position)
            if (entry(position).contains(query))
                take(position);
    } else {
        const char16_t *hay = reinterpret_cast<const char16_t *>(m_folded.constData());
        const char16_t *needle = reinterpret_cast<const char16_t *>(query.constData());
        qsizetype from = 0;
        for (;;) {
            const qsizetype at = findFrom(hay, m_folded.size(), from, needle, query.size());
            if (at < 0)
                break;
            const size_t position =
                size_t(std::upper_bound(m_starts.begin(), m_starts.end(), at) - m_starts.begin()) - 1;
            take(position);
            from = m_starts[position + 1];
        }
    }
    std::vector<int> out;
    out.reserve(byRank[0].size() + byRank[1].size() + byRank[2].size() + byRank[3].size());
    for (const std::vector<int> &items : byRank)
        out.insert(out.end(), items.begin(), items.end());
    return out;
}

} // namespace tolvek
