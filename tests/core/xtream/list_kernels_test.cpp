/*
 * Feeds awkward list replies to the Xtream and Stalker list readers under one simdjson
 * implementation after another and compares what they make of them. A reply is built as JSON text
 * and goes through a table of readers, and describe() flattens each result into lines of text, so
 * that different item types and errors compare alike. The active implementation is one setting for
 * the whole process, switched for a scope at a time, so another thread parsing meanwhile would be
 * switched too. Equal results would also arise if all kernels failed alike, so fixed texts and
 * counts are checked as well.
 */
#include "core/source/stalker_replies.h"
#include "core/xtream/list_kernel.h"
#include "core/xtream/xtream_parsers.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <simdjson.h>

#include <functional>

// The list readers are built once for each processor kernel of the JSON reader. Every kernel this processor
// runs must read every reply exactly as the portable one does.

using namespace tolvek;

namespace {

/// Makes `implementation` the JSON reader's active one while it lives, as the processor check would.
class ActiveImplementation
{
public:
    // The current setting is read before it is replaced and put back by the destructor, so scopes
    // may nest as long as the inner one ends first.
    explicit ActiveImplementation(const simdjson::implementation *implementation)
        : m_saved(simdjson::get_active_implementation())
    {
        simdjson::get_active_implementation() = implementation;
    }
    ~ActiveImplementation() { simdjson::get_active_implementation() = m_saved; }
    ActiveImplementation(const ActiveImplementation &) = delete;
    ActiveImplementation &operator=(const ActiveImplementation &) = delete;

private:
    const simdjson::implementation *m_saved;
};

// The library lists what was built in; running a kernel the processor lacks the instructions for
// would crash, so those are left out.
std::vector<const simdjson::implementation *> supportedImplementations()
{
    std::vector<const simdjson::implementation *> supported;
    for (const simdjson::implementation *implementation : simdjson::get_available_implementations()) {
        if (implementation->supported_by_runtime_system())
            supported.push_back(implementation);
    }
    return supported;
}

// The lookup gives nullptr if the library was built without this implementation;
// EachSupportedImplementationRunsItsOwnKernel checks that it is there.
const simdjson::implementation *portable()
{
    return simdjson::get_available_implementations()["fallback"];
}

// The quotes keep a present but empty text apart from a missing one: "" against none.
QString optional(const std::optional<QString> &text)
{
    return text ? QLatin1Char('"') + *text + QLatin1Char('"') : QStringLiteral("none");
}

// 17 significant digits are enough to tell two different doubles apart, so even a rating off by
// its last bit shows up.
template <typename T> QString optionalNumber(const std::optional<T> &value)
{
    return value ? QString::number(double(*value), 'g', 17) : QStringLiteral("none");
}

QString describe(const LiveChannel &channel)
{
    return QStringList{QString::number(channel.streamId()),
                       channel.name(),
                       channel.url(),
                       optional(channel.logo()),
                       optional(channel.categoryId()),
                       channel.archive() ? QStringLiteral("archive") : QString()}
        .join(QLatin1Char('|'));
}

QString describe(const VodItem &item)
{
    const std::optional<QDateTime> added = item.added();
    return QStringList{QString::number(item.streamId()),
                       item.title(),
                       item.url(),
                       optional(item.icon()),
                       optional(item.categoryId()),
                       added ? QString::number(added->toSecsSinceEpoch()) : QStringLiteral("none"),
                       optionalNumber(item.rating()),
                       optionalNumber(item.year()),
                       optionalNumber(item.tmdbId()),
                       item.adult() ? QStringLiteral("adult") : QString()}
        .join(QLatin1Char('|'));
}

QString describe(const SeriesItem &series)
{
    return QStringList{QString::number(series.seriesId()), series.title(),
                       optional(series.cover()),           optional(series.plot()),
                       optional(series.categoryId()),      series.lastModified(),
                       optionalNumber(series.rating()),    optionalNumber(series.year())}
        .join(QLatin1Char('|'));
}

QString describe(const VodCategory &category)
{
    return QStringList{category.id, category.name, optionalNumber(category.count),
                       category.adult ? QStringLiteral("adult") : QString()}
        .join(QLatin1Char('|'));
}

QString describe(const Episode &episode)
{
    return QStringList{QString::number(episode.id()), episode.title(), episode.url(),
                       QString::number(episode.episodeNumber())}
        .join(QLatin1Char('|'));
}

QString describe(const stalker::PageHead &head)
{
    return QStringLiteral("page %1 %2 %3 %4 %5")
        .arg(head.read)
        .arg(head.entries)
        .arg(head.total)
        .arg(head.perPage)
        .arg(head.cut);
}

// An unreadable reply gives one line and an empty list gives none, so the two never compare equal.
// The describe() overloads for single items must stay above this template: their types are
// declared outside this unnamed namespace, so argument-dependent lookup would not find an overload
// that comes later.
template <typename Item> QStringList describe(const std::optional<QList<Item>> &list)
{
    if (!list)
        return {QStringLiteral("not JSON")};
    QStringList lines;
    for (const Item &item : *list)
        lines.append(describe(item));
    return lines;
}

template <typename Item> QStringList describe(const QList<Item> &list)
{
    return describe(std::optional<QList<Item>>(list));
}

// A failure is described by its message, so the kernels have to agree on the error as well as on
// the items.
template <typename Item> QStringList describe(const ProviderResult<QList<Item>> &result)
{
    return result.ok() ? describe(result.value) : QStringList{result.error->message};
}

using Reader = std::function<QStringList(const QByteArray &)>;

// The address and login are fixed, so results can only differ through the text or the kernel.
// Taking the text by value lets a caller move its sole copy in.
ParseJob kernelJob(QByteArray text)
{
    return ParseJob{std::move(text), QStringLiteral("http://panel.example:8080"), QStringLiteral("user"),
                    QStringLiteral("pw")};
}

// Every reader gets every text, also those laid out for another one: a Stalker page goes to the
// Xtream readers and a bare list to the Stalker ones, and what they answer then must match too.
// The name is printed when a comparison fails.
const std::vector<std::pair<const char *, Reader>> &readers()
{
    static const std::vector<std::pair<const char *, Reader>> all{
        {"live", [](const QByteArray &text) { return describe(parseLiveList(kernelJob(text))); }},
        {"films", [](const QByteArray &text) { return describe(parseVodList(kernelJob(text))); }},
        {"series", [](const QByteArray &text) { return describe(parseSeriesList(kernelJob(text))); }},
        {"categories", [](const QByteArray &text) { return describe(readCategories(text)); }},
        {"stalker channels",
         [](const QByteArray &text) {
             const std::optional<stalker::Bounded<LiveChannel>> page =
                 stalker::readChannels(text, QStringLiteral("http://portal.example"), 1000);
             return page ? describe(page->items) : QStringList{"not JSON"};
         }},
        {"stalker categories", [](const QByteArray &text) { return describe(stalker::readCategories(text)); }},
        {"stalker films",
         [](const QByteArray &text) {
             // With room for 50, a list of 70 goes past the limit, so the cut and the numbers in
             // the head are compared too.
             const stalker::FilmPage page = stalker::readFilmPage(text, QStringLiteral("http://portal.example"), 50);
             return QStringList{describe(page.head)} + describe(page.films);
         }},
        {"stalker series", [](const QByteArray &text) {
             const stalker::SeriesPage page =
                 stalker::readSeriesPage(text, QStringLiteral("http://portal.example"), 50);
             QStringList lines{describe(page.head)};
             lines += describe(page.series);
             for (const SeriesItem &series : page.series)
                 lines += describe(page.episodes.value(series.seriesId()));
             return lines;
         }}};
    return all;
}

/// Fields that every reader picks from, with texts whose escapes, non-Latin letters and blanks land on every
/// position of the reader's 64-byte blocks as `pad` grows.
nlohmann::json nastyElement(int index, int pad)
{
    const std::string filler(size_t(pad), 'x');
    // Forms 0, 1 and 5 contain backslashes that listText() puts into the JSON unchanged, where
    // they act as escapes: quotes, a surrogate pair, control characters and an escaped zero. Forms
    // 2 to 4 are plain UTF-8 with blanks at an end, such as the U+3000 that the live reader strips
    // from form 3.
    const std::string names[] = {
        filler + "\\\"Erste\\\" \\\\ Kanal",
        filler + "\\u00d6\\u00e4 \\ud83d\\ude00 \\u2605 Sender",
        " " + filler + " \u041f\u0435\u0440\u0432\u044b\u0439 \u043a\u0430\u043d\u0430\u043b ",
        "\u3000" + filler + "\u65b0\u95fb (2019)",
        filler + " \u0627\u0644\u062c\u0632\u064a\u0631\u0629\u00a0",
        filler + "\\/\\b\\f\\n\\r\\t end \\u0000",
    };
    const std::string name = names[size_t(index) % std::size(names)];
    nlohmann::json element = nlohmann::json::object();
    element["num"] = index;
    // Kept raw: nlohmann would escape the backslashes again.
    element["name"] = name;
    element["stream_id"] = index % 3 == 0 ? nlohmann::json(std::to_string(index + 1)) : nlohmann::json(index + 1);
    element["series_id"] = index + 1;
    // Addresses as panels write them, slashes escaped, with now and then another escape among them.
    const std::string addresses[] = {
        "http://logo.example/" + filler,     R"(http:\/\/logo.example\/)" + filler + R"(\/a.png)",
        filler + R"(\/)" + filler + R"(\/)", filler + R"(\\/b\/)",
        filler + R"(\u002F\/\"q\/)",
    };
    // Every sixth address is null. Element 3 ends in \\/b\/ as written: its first slash follows an
    // escaped backslash and is not itself escaped, so the text decodes to \/b/.
    element["stream_icon"] =
        index % 6 == 0 ? nlohmann::json() : nlohmann::json(addresses[size_t(index) % std::size(addresses)]);
    element["cover"] = index % 2 ? R"(https:\/\/c.example\/)" + filler + R"(\/)" + std::to_string(pad)
                                 : "https://c.example/\u00fc/" + std::to_string(pad);
    element["category_id"] = index % 2 ? nlohmann::json(std::to_string(pad)) : nlohmann::json(pad);
    element["tv_archive"] = index % 5 == 0 ? nlohmann::json("1") : nlohmann::json(index % 2);
    element["container_extension"] = index % 3 ? nlohmann::json("mkv") : nlohmann::json(" M P4 ");
    element["rating"] = index % 3 == 0 ? nlohmann::json("7.25") : nlohmann::json(double(pad) / 8.0);
    element["added"] = std::to_string(1600000000 + index);
    element["year"] = index % 2 ? nlohmann::json(1990 + pad) : nlohmann::json();
    element["tmdb"] = index % 7 == 0 ? nlohmann::json("12a") : nlohmann::json(std::to_string(pad * 11));
    element["plot"] = filler + "\u00e9t\u00e9";
    element["last_modified"] = 1700000000 + pad;
    element["is_adult"] = index % 9 == 0 ? "1" : "0";
    // Stalker's fields.
    element["id"] = std::to_string(index + 1);
    element["cmd"] = "ffrt http://s.example/ch/" + std::to_string(index);
    element["tv_genre_id"] = std::to_string(pad % 4);
    element["description"] = filler + " \u00e0 suivre";
    element["screenshot_uri"] = index % 2 ? nlohmann::json("shot/" + filler + ".jpg") : nlohmann::json();
    // Numbers and texts are mixed, and a repeated number still counts: element 1 holds 1, "2" and
    // 1, which the series page check below reads as three episodes.
    element["series"] = index % 3 ? nlohmann::json::array({1, "2", index}) : nlohmann::json::array();
    // Categories' fields.
    element["category_name"] =
        index % 6 ? nlohmann::json(filler + " \u0424\u0438\u043b\u044c\u043c ") : nlohmann::json();
    element["stream_count"] = index % 4 ? nlohmann::json(std::to_string(index * 3)) : nlohmann::json(index);
    return element;
}

/// The list text with the escapes of names and addresses kept as written: nlohmann writes a placeholder, which
/// is then swapped for the raw text.
std::string listText(const std::vector<nlohmann::json> &elements, int indent)
{
    nlohmann::json list = nlohmann::json::array();
    std::vector<std::string> raw;
    for (const nlohmann::json &element : elements) {
        nlohmann::json copy = element;
        // In the order nlohmann writes the keys, so that the placeholders come in turn.
        for (const char *key : {"cover", "name", "stream_icon"}) {
            // A null address has no text to protect. The key itself must exist, since [] on a
            // const object cannot create it; nastyElement() sets all three.
            if (!element[key].is_string())
                continue;
            const std::string text = element[key];
            if (text.find('\\') != std::string::npos) {
                copy[key] = "@@" + std::to_string(raw.size()) + "@@";
                raw.push_back(text);
            }
        }
        list.push_back(copy);
    }
    const std::string written = list.dump(indent);
    std::string text;
    text.reserve(written.size());
    size_t from = 0;
    // One pass is enough because the placeholders come in rising order, and each search starts
    // behind the last one found. The raw texts go only into the output and are never searched. A
    // placeholder out of turn would not be found, and the text would come out garbled.
    for (size_t i = 0; i < raw.size(); ++i) {
        const std::string placeholder = "@@" + std::to_string(i) + "@@";
        const size_t at = written.find(placeholder, from);
        text.append(written, from, at - from).append(raw[i]);
        from = at + placeholder.size();
    }
    return text.append(written, from);
}

QByteArray bytes(const std::string &text)
{
    return QByteArray(text.data(), qsizetype(text.size()));
}

/// Reads `text` with every reader under every kernel this processor runs and expects the portable kernel's
/// items, in order, from each.
void expectSameUnderEveryKernel(const QByteArray &text, const std::string &what)
{
    for (const auto &[kind, read] : readers()) {
        QStringList expected;
        {
            // This scope ends before the loop, so the portable result is taken first and the
            // setting is back before the others are tried. The portable kernel comes up again
            // among the supported ones and must repeat itself.
            ActiveImplementation scalar(portable());
            expected = read(text);
        }
        for (const simdjson::implementation *implementation : supportedImplementations()) {
            ActiveImplementation active(implementation);
            EXPECT_EQ(read(text), expected) << kind << " under " << implementation->name() << ": " << what;
        }
    }
}

TEST(ListKernelTest, EachSupportedImplementationRunsItsOwnKernel)
{
    std::string names;
    for (const simdjson::implementation *implementation : supportedImplementations()) {
        ActiveImplementation active(implementation);
#if defined(__x86_64__)
        // If activeKernel() did not follow the setting, the other tests would compare one kernel
        // with itself. The names are tied together on x86-64 only.
        EXPECT_EQ(list_kernel::activeKernel().name, implementation->name());
#endif
        names += implementation->name() + " ";
    }
    // Puts the tested kernels into the test report, since they differ from one machine to the
    // next.
    RecordProperty("kernels", names);
    ASSERT_NE(portable(), nullptr);
    EXPECT_TRUE(portable()->supported_by_runtime_system());
}

TEST(ListKernelTest, EveryKernelReadsEscapesAndNonLatinTextsAcrossBlockBordersAsThePortableOne)
{
    std::vector<nlohmann::json> elements;
    for (int pad = 0; pad < 70; ++pad)
        elements.push_back(nastyElement(pad, pad));
    // Compact puts the whole list on one line; an indent of 2 adds line breaks and blanks between
    // the tokens and so shifts the texts.
    for (const int indent : {-1, 2}) {
        const QByteArray text = bytes(listText(elements, indent));
        expectSameUnderEveryKernel(text, indent < 0 ? "compact" : "pretty");
        expectSameUnderEveryKernel("{\"js\":{\"data\":" + text + "}}", "stalker page");
    }
    // The readers did read them: one of each name form survives.
    ActiveImplementation scalar(portable());
    const QStringList live = describe(parseLiveList(kernelJob(bytes(listText(elements, -1)))));
    ASSERT_EQ(live.size(), 70);
    EXPECT_TRUE(live[0].startsWith(QStringLiteral("1|\"Erste\" \\ Kanal|")));
    EXPECT_TRUE(live[1].startsWith(QString::fromUtf8("2|x\u00d6\u00e4 \U0001F600 \u2605 Sender|")));
    EXPECT_TRUE(live[3].startsWith(QString::fromUtf8("4|xxx\u65b0\u95fb (2019)|")));
    EXPECT_TRUE(live[1].contains(QStringLiteral("|\"http://logo.example/x/a.png\"|")));
    EXPECT_TRUE(live[3].contains(QStringLiteral("|\"xxx\\/b/\"|")));
    const QStringList categories = describe(readCategories(bytes(listText(elements, -1))).value);
    // category_name is null for each index divisible by 6, which is 12 of 70, and those elements
    // are dropped: 58 remain.
    ASSERT_EQ(categories.size(), 58);
    EXPECT_EQ(categories[0], QString::fromUtf8("1|x \u0424\u0438\u043b\u044c\u043c|3|"));
    const QByteArray page = "{\"js\":{\"total_items\":70,\"data\":" + bytes(listText(elements, 2)) + "}}";
    const stalker::SeriesPage series = stalker::readSeriesPage(page, QStringLiteral("http://portal.example"), 50);
    // All 70 entries are counted but only 50 kept, hence the 1 for cut at the end; perPage reads
    // 14 though the reply names no page size.
    EXPECT_EQ(describe(series.head), QStringLiteral("page 1 70 70 14 1"));
    ASSERT_EQ(series.series.size(), 50);
    EXPECT_EQ(series.episodes.value(series.series[1].seriesId()).size(), 3);
}

TEST(ListKernelTest, EveryKernelTreatsCutOffRepliesAsThePortableOne)
{
    std::vector<nlohmann::json> elements;
    for (int i = 0; i < 12; ++i)
        elements.push_back(nastyElement(i, i * 5));
    const std::string text = listText(elements, -1);
    // Every cut of the first elements, then a sample of the rest; a cut list is no list, never a shorter one.
    for (size_t cut = 0; cut < text.size(); cut += cut < 400 ? 1 : 37) {
        // Cut 0 is the empty reply, and the full text is never among the cuts. A cut may fall
        // inside a number, an escape or a multi-byte letter.
        const QByteArray piece = bytes(text.substr(0, cut));
        expectSameUnderEveryKernel(piece, "cut at " + std::to_string(cut));
        ActiveImplementation scalar(portable());
        EXPECT_FALSE(parseLiveList(kernelJob(piece)).ok()) << "cut at " << cut;
    }
}

/// Elements whose names are not UTF-8 or hold an escaped lone surrogate, between good ones; every reader finds its
/// name under "name" (and "category_name", "title").
QByteArray listWithBrokenNames(int copies)
{
    // The first name is Latin-1 throughout, the second holds a lone low surrogate, the third mixes
    // valid UTF-8 with a stray byte, and the fourth ends in a lone high surrogate right before the
    // closing quote. The last is good.
    const QByteArray names[] = {"Caf\xE9 M\xFC"
                                "nchen",
                                R"(Sender \udc00 Eins)",
                                "M\xC3\xBC"
                                "ller \xE9",
                                R"(\ud83d\ude00 Zwei\ud800)", "Gut"};
    QByteArray list = "[";
    int id = 0;
    for (int copy = 0; copy < copies; ++copy) {
        for (const QByteArray &name : names) {
            const QByteArray n = QByteArray::number(++id);
            // Joined by hand, because nlohmann refuses to write text that is not UTF-8. Ids go on
            // across the copies, so no two elements share one.
            list += (id > 1 ? "," : "") + QByteArray(R"({"stream_id":)") + n + R"(,"series_id":)" + n + R"(,"id":")" +
                    n + R"(","name":")" + name + R"(","category_id":"1","category_name":")" + name + R"(","title":")" +
                    name + R"(","cmd":"ffrt http:\/\/s.example\/)" + n + R"(","stream_icon":"http:\/\/logo.example\/)" +
                    n + R"(.png"})";
        }
    }
    return list + "]";
}

// In the order of the names in listWithBrokenNames(). The Latin-1 name comes back whole, whereas a
// stray byte beside valid UTF-8 and a lone surrogate each become one U+FFFD.
const QStringList kMendedNames{QString::fromUtf8("Caf\u00e9 M\u00fcnchen"), QString::fromUtf8("Sender \uFFFD Eins"),
                               QString::fromUtf8("M\u00fcller \uFFFD"), QString::fromUtf8("\U0001F600 Zwei\uFFFD"),
                               QStringLiteral("Gut")};

// A name that is not UTF-8, or holds an escaped lone surrogate, keeps its item and the list around it: under every
// kernel, in every reader, and in a big list read in pieces.
TEST(ListKernelTest, NamesThatAreNotUtf8KeepTheirItemsUnderEveryKernel)
{
    const QByteArray list = listWithBrokenNames(1);
    expectSameUnderEveryKernel(list, "broken names");
    expectSameUnderEveryKernel("{\"js\":{\"data\":" + list + "}}", "broken names on a portal page");
    // The comparison above would also pass if every kernel lost the same names, so here each one
    // is held against the fixed texts.
    for (const simdjson::implementation *implementation : supportedImplementations()) {
        SCOPED_TRACE(implementation->name());
        ActiveImplementation active(implementation);
        const auto names = [](const auto &items, auto name) {
            QStringList all;
            for (const auto &item : items)
                all << name(item);
            return all;
        };
        const auto channelName = [](const LiveChannel &channel) { return channel.name(); };
        const QList<LiveChannel> channels = parseLiveList(kernelJob(list)).value;
        EXPECT_EQ(names(channels, channelName), kMendedNames);
        const QList<VodCategory> categories = readCategories(list).value;
        EXPECT_EQ(names(categories, [](const VodCategory &category) { return category.name; }), kMendedNames);
        const std::optional<stalker::Bounded<LiveChannel>> portal =
            stalker::readChannels("{\"js\":{\"data\":" + list + "}}", QStringLiteral("http://portal.example"), 100);
        ASSERT_TRUE(portal);
        EXPECT_EQ(names(portal->items, channelName), kMendedNames);

        constexpr int kCopies = 12000;
        const QByteArray big = listWithBrokenNames(kCopies);
        // The size must stay above 2 MiB for the checks below to say something about reading in
        // pieces: 12000 copies of 5 names make 60000 elements.
        ASSERT_GT(big.size(), 2 << 20) << "read in pieces";
        const QList<VodItem> films = parseVodList(kernelJob(big)).value;
        // An item lost or read twice where two pieces meet would change this number; the titles
        // after it check both ends of the list.
        ASSERT_EQ(films.size(), kCopies * kMendedNames.size());
        EXPECT_EQ(films[0].title(), kMendedNames[0]);
        EXPECT_EQ(films.last().title(), kMendedNames.last());
        EXPECT_EQ(films[films.size() - 2].title(), kMendedNames[3]);
    }
}

/// A list big enough to be read in pieces, element `i` being `nastyElement(i, i % 70)`.
std::vector<nlohmann::json> bigList(int count, bool nestedFirstKey)
{
    std::vector<nlohmann::json> elements;
    elements.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        nlohmann::json element = nastyElement(i, i % 70);
        // An inner list that looks like the outer one where a piece would end ("added" is the first key).
        if (nestedFirstKey)
            element["category_ids"] = nlohmann::json::parse(R"([{"added":1},{"added":2}])");
        elements.push_back(std::move(element));
    }
    return elements;
}

TEST(ListKernelTest, BigListsReadInPiecesGiveWhatTheirPartsGiveWholeUnderEveryKernel)
{
    constexpr int kCount = 9000;
    // kCount must be a multiple of kPart, or the last part would reach past the end of the
    // elements: 9000 gives 6 full parts.
    constexpr int kPart = 1500;
    // The nested lists make },{"added": occur inside an element as well as between two, so a
    // border cannot be told by that text alone.
    for (const bool nested : {false, true}) {
        const std::vector<nlohmann::json> elements = bigList(kCount, nested);
        // The parts are small enough to be read whole.
        QStringList expected;
        {
            ActiveImplementation scalar(portable());
            for (int from = 0; from < kCount; from += kPart) {
                const std::vector<nlohmann::json> part(elements.begin() + from, elements.begin() + from + kPart);
                expected += describe(parseVodList(kernelJob(bytes(listText(part, -1)))));
            }
        }
        // A part that failed would add one error line in place of its 1500, which this catches
        // before the lines are used as the yardstick.
        ASSERT_EQ(expected.size(), kCount);
        for (const int indent : {-1, 4}) {
            const QByteArray text = bytes(listText(elements, indent));
            ASSERT_GT(text.size(), 2 << 20);
            for (const simdjson::implementation *implementation : supportedImplementations()) {
                ActiveImplementation active(implementation);
                // This job shares its buffer with text, so it is not the only holder, and text
                // must come through unchanged for the next kernel.
                EXPECT_EQ(describe(parseVodList(kernelJob(text))), expected)
                    << implementation->name() << (nested ? " nested" : "") << " indent " << indent;
                // A reply that only the parser holds is read where it lies, and read whole after a failed
                // split: the split must leave it as it was.
                QByteArray own;
                // Copies the characters into a new buffer with 64 bytes to spare, made anew for
                // each kernel since the job takes it over. A plain copy of text would share its
                // buffer and not be held by the parser alone.
                own.reserve(text.size() + 64);
                own.append(text.constData(), text.size());
                EXPECT_EQ(describe(parseVodList(kernelJob(std::move(own)))), expected)
                    << implementation->name() << (nested ? " nested" : "") << " indent " << indent << " own";
            }
        }
    }
}

} // namespace
