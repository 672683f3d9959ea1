#include "core/source/stalker_replies.h"

#include "core/models/catalog_arena_builder.h"
#include "core/models/stable_id.h"
#include "core/source/wrapped_text.h"
#include "core/utils/capped_text.h"
#include "core/utils/lenient_text.h"
#include "core/utils/scalar_text.h"
#include "core/xtream/xtream_values.h"

#include <simdjson.h>

#include <string>

namespace tolvek::stalker {

namespace {

namespace dom = simdjson::dom;
using xtream_values::decimalInt;
using xtream_values::toInt;

/// The "js" member of a reply object. A reply with texts that are not UTF-8 is read leniently (`mendedJson`).
bool resultOf(dom::parser &parser, const QByteArray &body, dom::element &result)
{
    dom::element reply;
    if (parser.parse(body.constData(), size_t(body.size())).get(reply)) {
        // The parser keeps what it read in its own room: the mended text may go after the parse.
        const std::optional<QByteArray> mended = mendedJson(body);
        if (!mended || parser.parse(mended->constData(), size_t(mended->size())).get(reply))
            return false;
    }
    dom::object object;
    return !reply.get_object().get(object) && !object.at_key("js").get(result);
}

/// A member that is present and not null.
std::optional<dom::element> member(dom::object object, std::string_view key)
{
    dom::element value;
    if (object.at_key(key).get(value) || value.is_null())
        return std::nullopt;
    return value;
}

JsonKind domKindOf(const dom::element &value)
{
    switch (value.type()) {
    case dom::element_type::STRING:
        return JsonKind::string;
    case dom::element_type::INT64:
    case dom::element_type::UINT64:
    case dom::element_type::DOUBLE:
        return JsonKind::number;
    case dom::element_type::BOOL:
        return JsonKind::literal;
    case dom::element_type::NULL_VALUE:
        return JsonKind::null;
    case dom::element_type::ARRAY:
    case dom::element_type::OBJECT:
        break;
    }
    return JsonKind::container;
}

/// Portals send numbers as texts and texts as numbers: the text form of a scalar; none for containers.
std::optional<QString> textForm(const dom::element &value)
{
    const JsonKind kind = domKindOf(value);
    if (!hasTextForm(kind))
        return std::nullopt;
    std::string_view text;
    if (kind == JsonKind::string && !value.get_string().get(text))
        return QString::fromUtf8(text.data(), qsizetype(text.size()));
    const std::string written = simdjson::minify(value);
    return QString::fromStdString(written);
}

/// The text form of a member; none when it is missing or has none.
std::optional<QString> textOf(dom::object object, std::string_view key)
{
    const std::optional<dom::element> value = member(object, key);
    return value ? textForm(*value) : std::nullopt;
}

QString textOr(dom::object object, std::string_view key, const QString &missing = {})
{
    return textOf(object, key).value_or(missing);
}

std::optional<qint64> intOf(const QString &text)
{
    const QByteArray latin = text.toLatin1();
    return decimalInt(std::string_view(latin.constData(), size_t(latin.size())));
}

/// The portal's numeric id, else the hash of `fallback`.
qint64 idOf(dom::object object, const QString &fallback)
{
    return intOf(textOr(object, "id")).value_or(stableId(fallback));
}

/// Logos and covers: full addresses as they are, paths below the portal's logo folder.
std::optional<QString> imageOf(const std::optional<QString> &raw, const QString &base)
{
    const QString image = raw.value_or(QString()).trimmed();
    if (image.isEmpty())
        return std::nullopt;
    if (image.startsWith(QLatin1String("http")))
        return image;
    return base + QStringLiteral("/misc/logos/320/") + image;
}

std::optional<QString> coverOf(dom::object object, const QString &base)
{
    std::optional<QString> raw = textOf(object, "screenshot_uri");
    return imageOf(raw ? raw : textOf(object, "pic"), base);
}

std::optional<QString> descriptionOf(dom::object object)
{
    const QString text = textOr(object, "description");
    return text.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(text);
}

std::optional<int> yearOf(dom::object object)
{
    return toInt(intOf(textOr(object, "year")));
}

/// Reads the head of an ordered-list page and hands each object of its "data" to `take`, which answers whether it
/// kept the item, until `room` items are kept.
template <typename Take> PageHead readPage(const QByteArray &body, qsizetype room, Take take)
{
    PageHead head;
    dom::parser parser;
    dom::element result;
    dom::object object;
    dom::array data;
    if (!resultOf(parser, body, result) || result.get_object().get(object) || object.at_key("data").get(data))
        return head;
    head.read = true;
    head.entries = qsizetype(data.size());
    head.total = intOf(textOr(object, "total_items", QStringLiteral("0"))).value_or(0);
    head.perPage = intOf(textOr(object, "max_page_items", QStringLiteral("14"))).value_or(14);
    qsizetype kept = 0;
    for (dom::element element : data) {
        dom::object item;
        if (element.get_object().get(item))
            continue;
        if (kept == room) {
            head.cut = true;
            break;
        }
        kept += take(item) ? 1 : 0;
    }
    return head;
}

} // namespace

QString wrap(const QString &command, const std::optional<QString> &episode)
{
    return wrapText(kScheme, episode ? command + QLatin1Char('|') + *episode : command);
}

std::optional<QString> readToken(const QByteArray &body)
{
    dom::parser parser;
    dom::element result;
    dom::object object;
    if (!resultOf(parser, body, result) || result.get_object().get(object))
        return std::nullopt;
    const QString token = textOr(object, "token");
    return token.isEmpty() ? std::nullopt : std::optional<QString>(token);
}

std::optional<Bounded<LiveChannel>> readChannels(const QByteArray &body, const QString &base, qsizetype room)
{
    dom::parser parser;
    dom::element result;
    dom::object object;
    dom::array data;
    if (!resultOf(parser, body, result) || result.get_object().get(object) || object.at_key("data").get(data))
        return std::nullopt;
    CatalogArenaBuilder builder;
    Bounded<LiveChannel> channels;
    channels.items.reserve(std::min(qsizetype(data.size()), room));
    for (dom::element element : data) {
        dom::object item;
        if (element.get_object().get(item))
            continue;
        const QString name = cappedName(textOr(item, "name").trimmed());
        const QString command = textOr(item, "cmd").trimmed();
        if (name.isEmpty() || command.isEmpty())
            continue;
        if (channels.items.size() == room) {
            channels.cut = true;
            break;
        }
        const QString address = wrap(command);
        channels.items.append(LiveChannel(builder, {.streamId = idOf(item, command),
                                                    .name = builder.name(QStringView(name)),
                                                    .address = builder.text(QStringView(address)),
                                                    .logo = builder.text(imageOf(textOf(item, "logo"), base)),
                                                    .categoryId = builder.shared(textOr(item, "tv_genre_id")),
                                                    .archive = false}));
    }
    return channels;
}

std::optional<QList<VodCategory>> readCategories(const QByteArray &body)
{
    dom::parser parser;
    dom::element result;
    dom::array entries;
    if (!resultOf(parser, body, result))
        return std::nullopt;
    if (result.get_array().get(entries)) {
        dom::object object;
        if (result.get_object().get(object) || object.at_key("data").get(entries))
            return std::nullopt;
    }
    QList<VodCategory> categories;
    for (dom::element element : entries) {
        dom::object entry;
        if (element.get_object().get(entry))
            continue;
        const QString id = textOr(entry, "id");
        std::optional<QString> name = textOf(entry, "title");
        const QString kept = cappedName((name ? name : textOf(entry, "name")).value_or(QString()).trimmed());
        // "*" stands for all categories in the paging request, it is no category of its own.
        if (id.isEmpty() || kept.isEmpty() || id == QLatin1String("*"))
            continue;
        categories.append(VodCategory{.id = id, .name = kept, .count = std::nullopt, .adult = false});
    }
    return categories;
}

FilmPage readFilmPage(const QByteArray &body, const QString &base, qsizetype room)
{
    FilmPage page;
    CatalogArenaBuilder builder;
    page.head = readPage(body, room, [&](dom::object item) {
        const QString name = cappedName(textOr(item, "name").trimmed());
        const QString command = textOr(item, "cmd").trimmed();
        if (name.isEmpty() || command.isEmpty())
            return false;
        const QString address = wrap(command);
        page.films.append(VodItem(builder, {.streamId = idOf(item, command),
                                            .title = builder.name(QStringView(name)),
                                            .address = builder.text(QStringView(address)),
                                            .icon = builder.text(coverOf(item, base)),
                                            .synopsis = builder.description(descriptionOf(item)),
                                            .year = yearOf(item),
                                            .categoryId = builder.shared(textOr(item, "category_id")),
                                            .adult = false}));
        return true;
    });
    return page;
}

SeriesPage readSeriesPage(const QByteArray &body, const QString &base, qsizetype room)
{
    SeriesPage page;
    CatalogArenaBuilder builder;
    page.head = readPage(body, room, [&](dom::object item) {
        const QString name = textOr(item, "name").trimmed();
        const QString title = cappedName(name);
        if (title.isEmpty())
            return false;
        const qint64 id = idOf(item, name);
        page.series.append(SeriesItem(builder, {.seriesId = id,
                                                .title = builder.name(QStringView(title)),
                                                .cover = builder.text(coverOf(item, base)),
                                                .plot = builder.description(descriptionOf(item)),
                                                .lastModified = builder.text(QStringView()),
                                                .year = yearOf(item),
                                                .categoryId = builder.shared(textOr(item, "category_id"))}));
        dom::array numbers;
        if (item.at_key("series").get(numbers) || numbers.size() == 0)
            return true;
        const QString command = textOr(item, "cmd").trimmed();
        QList<Episode> episodes;
        int position = 0;
        for (dom::element number : numbers) {
            ++position;
            const std::optional<QString> text = textForm(number);
            if (!text)
                continue;
            const QString &value = *text;
            const QString address = wrap(command, value);
            const QString title = QStringLiteral("Folge ") + value;
            episodes.append(Episode(builder, {.id = stableId(QString::number(id) + QLatin1Char('-') + value),
                                              .title = builder.name(QStringView(title)),
                                              .address = builder.text(QStringView(address)),
                                              .season = 1,
                                              .episodeNumber = toInt(intOf(value)).value_or(position)}));
        }
        page.episodes.insert(id, episodes);
        return true;
    });
    return page;
}

QString readLink(const QByteArray &body)
{
    dom::parser parser;
    dom::element result;
    dom::object object;
    if (!resultOf(parser, body, result) || result.get_object().get(object))
        return {};
    return textOr(object, "cmd").trimmed();
}

} // namespace tolvek::stalker
