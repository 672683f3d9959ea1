#pragma once

#include <QtGlobal>

#include <cstddef>
#include <optional>
#include <string_view>

// The part of the big list readers that walks the JSON. It is built once for each processor kernel of the JSON
// reader (each with that kernel's instruction set, see CMake), and the one that fits the processor is chosen at
// run time. This header is all that the kernels and the rest of the program share: plain fields and two
// interfaces, so that no code built for a wider instruction set is shared with the rest of the program.

namespace tolvek::list_kernel {

/// The fields of one element of the live list. Views point into the text being read or into the kernel's own room
/// for unescaped texts, and last until the sink has taken the element.
struct LiveFields
{
    qint64 id = 0;
    std::string_view name;
    std::optional<std::string_view> logo, category;
    bool archive = false;
};

struct VodFields
{
    qint64 id = 0;
    std::optional<qint64> tmdb, tmdbAlt, year, added;
    std::optional<double> rating;
    std::string_view name;
    std::optional<std::string_view> icon, category, extension;
    bool adult = false;
};

struct SeriesFields
{
    qint64 id = 0;
    std::optional<qint64> year;
    std::optional<double> rating;
    std::string_view name, lastModified;
    std::optional<std::string_view> cover, plot, category;
};

/// The fields of one element of a category list. A field of the wrong kind reads as missing.
struct CategoryFields
{
    /// In text form: a number as written.
    std::optional<std::string_view> id;
    /// Only when the field is a text.
    std::optional<std::string_view> name;
    std::optional<qint64> count, adult;
};

/// A text to read as an array, with at least the JSON reader's padding of readable bytes past its end.
struct Piece
{
    const char *data = nullptr;
    size_t size = 0;
    size_t capacity = 0;
};

/// The reply as one or more pieces, each an array of whole elements, read in order.
class Pieces
{
public:
    virtual bool next(Piece &piece) = 0;
    /// The size of the largest piece, so that the reader's index is made once.
    virtual size_t largest() const = 0;

protected:
    ~Pieces() = default;
};

/// Takes the elements that the kernel read whole: an element of a big list with a field of the wrong kind or
/// without an id does not reach it; every object of a category list does.
template <typename Fields> class Sink
{
public:
    /// The number of elements in the first piece, before the first is taken.
    virtual void expect(size_t elements) = 0;
    virtual void take(const Fields &fields) = 0;

protected:
    ~Sink() = default;
};

enum class ArrayRead { ok, textLeftOut, notAnArray, broken };

/// One kernel's readers. `notAnArray` when the first piece does not begin like an array (it may still be valid
/// JSON of another shape); `broken` when a piece is not valid JSON to its end (bytes that are not UTF-8 included);
/// `textLeftOut` when the list was read to its end, but an element was left out for a text that does not unescape
/// (an escaped lone surrogate, an unknown escape), which mending the reply may save.
struct Kernel
{
    /// The JSON reader's name of the kernel ("haswell", "fallback", ...).
    const char *name;
    ArrayRead (*readLive)(Pieces &pieces, Sink<LiveFields> &sink);
    ArrayRead (*readVod)(Pieces &pieces, Sink<VodFields> &sink);
    ArrayRead (*readSeries)(Pieces &pieces, Sink<SeriesFields> &sink);
    ArrayRead (*readCategories)(Pieces &pieces, Sink<CategoryFields> &sink);
};

/// The kernel of the JSON reader's active implementation (which the processor supports); the portable one
/// when that has none of its own here.
const Kernel &activeKernel();

} // namespace tolvek::list_kernel
