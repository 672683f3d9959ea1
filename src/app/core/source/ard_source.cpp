#include "core/source/ard_source.h"

#include "core/config/app_settings.h"
#include "core/models/catalog_arena_builder.h"
#include "core/models/stable_id.h"
#include "core/source/wrapped_text.h"
#include "core/utils/capped_text.h"
#include "core/utils/clock.h"
#include "core/utils/lenient_text.h"
#include "core/xtream/xtream_values.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace tolvek {

namespace {

using Json = nlohmann::ordered_json;

const QLatin1String kArdScheme("ard://");

struct Teaser
{
    QString type;
    QString title;
    QString target;
    std::optional<QString> image;
    std::optional<QString> synopsis;
    std::optional<int> durationSecs;
};

struct Section
{
    QString title;
    QList<Teaser> teasers;
};

// Process-wide, touched only on the event loop.
struct State
{
    // Kept as JSON, not as sections, so each use runs `sectionsOf` again; no value means the next
    // call has to fetch.
    std::optional<Json> home;
    qint64 homeLoadedMicros = 0;
    // Series id to bare show target. The id is made from the target by `stableId`, and this map is
    // the way back from one to the other.
    QHash<qint64, QString> showTargets;
    // Finished episode lists, keyed by the series id in decimal.
    QHash<QString, QList<Episode>> episodes;
};

State &state()
{
    static State instance;
    return instance;
}

/// Present and not null.
const Json *ardMember(const Json &object, const char *key)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

// Follows the keys inwards one object at a time and gives null as soon as a step is missing, null
// or not an object. The result points into `object`, which must stay alive while it is used.
const Json *path(const Json &object, std::initializer_list<const char *> keys)
{
    const Json *at = &object;
    for (const char *key : keys)
        if (!(at = ardMember(*at, key)))
            return nullptr;
    return at;
}

// A string comes back without its quotes and any other value as its compact JSON, so the number
// 5400 and the string "5400" both give 5400. The replace handler keeps `dump` from throwing on
// bytes that are not valid UTF-8.
std::optional<QString> ardTextOf(const Json *value)
{
    if (!value)
        return std::nullopt;
    const std::string text = value->is_string() ? value->get_ref<const std::string &>()
                                                : value->dump(-1, ' ', false, Json::error_handler_t::replace);
    return QString::fromStdString(text);
}

// Anything but an array counts as an empty one, so callers can loop without checks. The empty
// array is static because a reference to it is returned.
const Json &listOf(const Json *value)
{
    static const Json empty = Json::array();
    return value && value->is_array() ? *value : empty;
}

// Gives an object in every case; a body that holds something else becomes the empty object, which
// `homeSections` takes as a sign that there is no page to keep.
Json pageFrom(const QByteArray &body)
{
    Json page = parsedLeniently<Json>(body);
    return page.is_object() ? page : Json::object();
}

// The first aspect with a non-empty address wins, wide before tall before square. The address is a
// template: "{width}" in it becomes 640, and an address without that mark stays as it is.
std::optional<QString> ardImageOf(const Json &teaser)
{
    for (const char *aspect : {"aspect16x9", "aspect3x4", "aspect1x1"}) {
        const std::optional<QString> src = ardTextOf(path(teaser, {"images", aspect, "src"}));
        if (src && !src->isEmpty())
            return QString(*src).replace(QLatin1String("{width}"), QLatin1String("640"));
    }
    return std::nullopt;
}

// None for a type outside the five in `used`; other gaps only leave fields empty, since
// playability is checked later.
std::optional<Teaser> teaserOf(const Json &object)
{
    static const QSet<QString> used{QStringLiteral("live"), QStringLiteral("ondemand"), QStringLiteral("poster"),
                                    QStringLiteral("show"), QStringLiteral("compilation")};
    Teaser teaser;
    teaser.type = ardTextOf(ardMember(object, "type")).value_or(QString());
    if (!used.contains(teaser.type))
        return std::nullopt;
    // The next title is tried only when the one before is missing or null. A `longTitle` that is
    // present but empty is taken, and the teaser then has no title.
    const Json *title = ardMember(object, "longTitle");
    title = title ? title : ardMember(object, "shortTitle");
    title = title ? title : ardMember(object, "title");
    teaser.title = ardTextOf(title).value_or(QString()).trimmed();
    teaser.target = ardTextOf(path(object, {"links", "target", "href"})).value_or(QString());
    teaser.image = ardImageOf(object);
    // A synopsis of nothing but white space counts as missing; any other is kept untrimmed.
    const QString synopsis = ardTextOf(ardMember(object, "synopsis")).value_or(QString());
    if (!synopsis.trimmed().isEmpty())
        teaser.synopsis = synopsis;
    // `ardTextOf` lets the duration be a JSON number or a string; a missing one goes on as empty
    // text. The bytes stay in a local because the string view points into them.
    const QByteArray duration = ardTextOf(ardMember(object, "duration")).value_or(QString()).toLatin1();
    teaser.durationSecs = xtream_values::toInt(
        xtream_values::decimalInt(std::string_view(duration.constData(), size_t(duration.size()))));
    return teaser;
}

/// The sections with the teasers of the types the source uses.
QList<Section> sectionsOf(const Json &page)
{
    QList<Section> sections;
    for (const Json &widget : listOf(ardMember(page, "widgets"))) {
        Section section{.title = ardTextOf(ardMember(widget, "title")).value_or(QString()).trimmed(), .teasers = {}};
        for (const Json &object : listOf(ardMember(widget, "teasers")))
            if (std::optional<Teaser> teaser = teaserOf(object))
                section.teasers.append(std::move(*teaser));
        sections.append(std::move(section));
    }
    return sections;
}

// Without a target there is nothing to open, and without a title nothing to show.
bool isPlayable(const Teaser &teaser)
{
    return !teaser.target.isEmpty() && !teaser.title.isEmpty();
}

QString wrap(const QString &target)
{
    return wrapText(kArdScheme, target);
}

// Films and series carry this text as their category. For titled sections it equals the id that
// `categoriesFor` gives out, so the two must change together.
QString categoryOf(const Section &section)
{
    return section.title.isEmpty() ? QStringLiteral("ARD") : section.title;
}

QCoro::Task<Json> page(std::shared_ptr<ArdPageFetch> fetch, QString address)
{
    const QByteArray body = co_await fetch->page(std::move(address));
    co_return pageFrom(body);
}

// The sections of the home page, from the kept copy while it is younger than `kHomePageMicros`: at
// 29 minutes it is reused, at exactly 30 it is fetched again. The sections hold copies of their
// texts, so `forget` may drop the page while a caller still reads them. `clock` is a plain pointer
// and must outlive the call.
QCoro::Task<QList<Section>> homeSections(std::shared_ptr<ArdPageFetch> fetch, const Clock *clock)
{
    State &s = state();
    if (s.home && clock->nowMicros() - s.homeLoadedMicros < ArdSource::kHomePageMicros)
        co_return sectionsOf(*s.home);
    const QString home;
    Json loaded = co_await page(std::move(fetch), home);
    // An empty page is no page: it is not kept, so the next call asks again.
    if (!loaded.empty()) {
        state().home = loaded;
        state().homeLoadedMicros = clock->nowMicros();
    }
    co_return sectionsOf(loaded);
}

template <typename T> ProviderResult<T> ardOkWith(T value)
{
    return ProviderResult<T>{std::move(value), std::nullopt};
}

/// Hands `take` every playable teaser that `wanted` accepts, with its section, in page order; a target that
/// occurs again stays where it was first seen.
template <typename Wanted, typename Take>
void eachFirstPlayable(const QList<Section> &sections, Wanted wanted, Take take)
{
    // Holds only targets already handed out, so a teaser refused for its type or its empty title
    // does not block a later one with the same target.
    QSet<QString> seen;
    for (const Section &section : sections) {
        for (const Teaser &teaser : section.teasers) {
            if (!wanted(teaser) || !isPlayable(teaser) || seen.contains(teaser.target))
                continue;
            seen.insert(teaser.target);
            take(teaser, section);
        }
    }
}

// The coroutine takes `fetch` by value, which keeps it alive across the suspension. One category
// text is shared by the channels, and it must match the id "Live" in `categoriesFor`.
QCoro::Task<ProviderResult<QList<LiveChannel>>> liveOf(std::shared_ptr<ArdPageFetch> fetch, const Clock *clock)
{
    const QList<Section> sections = co_await homeSections(std::move(fetch), clock);
    static const QRegularExpression liveSuffix(QStringLiteral("\\s*im Livestream$"));
    CatalogArenaBuilder builder;
    QList<LiveChannel> channels;
    const quint32 category = builder.shared(QStringLiteral("Live"));
    const auto live = [](const Teaser &teaser) { return teaser.type == QLatin1String("live"); };
    eachFirstPlayable(sections, live, [&](const Teaser &teaser, const Section &) {
        // Cuts the ending from the name, so "Das Erste im Livestream" becomes "Das Erste"; the
        // words elsewhere in a title stay.
        const QString name = QString(teaser.title).remove(liveSuffix);
        const QString address = wrap(teaser.target);
        // The id comes from the bare target behind a prefix for its kind, so the same target used
        // as a channel and as a film gives two different keys to hash.
        channels.append(LiveChannel(builder, {.streamId = stableId(QStringLiteral("ard-live:") + teaser.target),
                                              .name = builder.name(QStringView(name)),
                                              .address = builder.text(QStringView(address)),
                                              .logo = builder.text(teaser.image),
                                              .categoryId = category,
                                              .archive = false}));
    });
    co_return ardOkWith(std::move(channels));
}

// Places the extra block in the arena only when there is a duration to hold; null stands for a
// film without one.
const VodItem::Extra *durationIn(CatalogArenaBuilder &builder, const std::optional<int> &durationSecs)
{
    return durationSecs ? builder.place(VodItem::Extra{.durationSecs = durationSecs}) : nullptr;
}

QCoro::Task<ProviderResult<QList<VodItem>>> filmsOf(std::shared_ptr<ArdPageFetch> fetch, const Clock *clock)
{
    const QList<Section> sections = co_await homeSections(std::move(fetch), clock);
    CatalogArenaBuilder builder;
    QList<VodItem> films;
    const auto film = [](const Teaser &teaser) {
        return teaser.type == QLatin1String("ondemand") || teaser.type == QLatin1String("poster");
    };
    eachFirstPlayable(sections, film, [&](const Teaser &teaser, const Section &section) {
        const QString address = wrap(teaser.target);
        films.append(VodItem(builder, {.streamId = stableId(QStringLiteral("ard-vod:") + teaser.target),
                                       .title = builder.name(QStringView(teaser.title)),
                                       .address = builder.text(QStringView(address)),
                                       .icon = builder.text(teaser.image),
                                       .synopsis = builder.description(teaser.synopsis),
                                       .categoryId = builder.shared(categoryOf(section)),
                                       .adult = false,
                                       .extra = durationIn(builder, teaser.durationSecs)}));
    });
    co_return ardOkWith(std::move(films));
}

bool isShow(const Teaser &teaser)
{
    return teaser.type == QLatin1String("show") || teaser.type == QLatin1String("compilation");
}

// Besides building the list, this fills `showTargets`, which `episodesOfShow` relies on.
QCoro::Task<ProviderResult<QList<SeriesItem>>> seriesOf(std::shared_ptr<ArdPageFetch> fetch, const Clock *clock)
{
    const QList<Section> sections = co_await homeSections(std::move(fetch), clock);
    CatalogArenaBuilder builder;
    QList<SeriesItem> series;
    eachFirstPlayable(sections, &isShow, [&](const Teaser &teaser, const Section &section) {
        const qint64 id = stableId(QStringLiteral("ard-show:") + teaser.target);
        series.append(SeriesItem(builder, {.seriesId = id,
                                           .title = builder.name(QStringView(teaser.title)),
                                           .cover = builder.text(teaser.image),
                                           .plot = builder.description(teaser.synopsis),
                                           .lastModified = builder.text(QStringView()),
                                           .categoryId = builder.shared(categoryOf(section))}));
        state().showTargets.insert(id, teaser.target);
    });
    co_return ardOkWith(std::move(series));
}

// A kept list is answered at once. Otherwise the show's target is looked up, its page fetched, and
// the on-demand teasers numbered in page order as season 1.
QCoro::Task<ProviderResult<QList<Episode>>> episodesOfShow(std::shared_ptr<ArdPageFetch> fetch, const Clock *clock,
                                                           qint64 seriesId)
{
    const QString key = QString::number(seriesId);
    if (const auto kept = state().episodes.constFind(key); kept != state().episodes.cend())
        co_return ardOkWith(*kept);
    // An id may arrive before the series list was ever built in this process. The list is built
    // here only for the targets it records, and `fetch` is copied because the show page still
    // needs it.
    if (!state().showTargets.contains(seriesId))
        co_await seriesOf(fetch, clock);
    const QString target = state().showTargets.value(seriesId);
    // The home page does not offer this show, so the answer is a default result and nothing is
    // kept for the id.
    if (target.isEmpty())
        co_return {};
    const Json show = co_await page(std::move(fetch), target);
    CatalogArenaBuilder builder;
    QList<Episode> episodes;
    for (const Section &section : sectionsOf(show)) {
        for (const Teaser &teaser : section.teasers) {
            if (teaser.type != QLatin1String("ondemand") || !isPlayable(teaser))
                continue;
            const QString address = wrap(teaser.target);
            episodes.append(Episode(builder, {.id = stableId(QStringLiteral("ard-ep:") + teaser.target),
                                              .title = builder.name(QStringView(teaser.title)),
                                              .address = builder.text(QStringView(address)),
                                              .durationSecs = teaser.durationSecs,
                                              .season = 1,
                                              .episodeNumber = int(episodes.size()) + 1}));
        }
    }
    // Has to come before the move below, which would leave an empty list to keep.
    state().episodes.insert(key, episodes);
    co_return ardOkWith(std::move(episodes));
}

/// The first number of a "<width>x<height>" in the address; 0 when there is none.
int widthIn(const QString &address)
{
    static const QRegularExpression size(QStringLiteral("(\\d{3,4})x(\\d{3,4})"));
    const QRegularExpressionMatch match = size.match(address);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

// Asks for the player page of the target and looks through the streams of its first widget. A
// plain file beats HLS whatever its width, and without either the address comes back as it was
// given, still wrapped.
QCoro::Task<QString> resolvedOf(std::shared_ptr<ArdPageFetch> fetch, QString address)
{
    const std::optional<QString> unwrapped = unwrapText(kArdScheme, address);
    if (!unwrapped)
        co_return address;
    const QString target = *unwrapped;
    // A target that already has a query is extended with "&", any other starts one with "?".
    const QString playerPage = target + (target.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) +
                               QStringLiteral("embedded=false&mcV6=true");
    const Json player = co_await page(std::move(fetch), playerPage);
    const Json &sections = listOf(ardMember(player, "widgets"));
    // Named so that `first` can refer to it for the rest of the coroutine when the page has no
    // widgets.
    const Json none = Json::object();
    const Json &first = sections.empty() ? none : sections.front();
    std::optional<QString> hls;
    std::optional<QString> file;
    // Starts below 0 so that a file without a size in its address, which counts as width 0, can
    // still be chosen. With widths 0, 1280, 640 and 1280 the second file wins, since an equal
    // width does not replace it.
    int widest = -1;
    for (const Json &stream : listOf(path(first, {"mediaCollection", "embedded", "streams"}))) {
        for (const Json &medium : listOf(ardMember(stream, "media"))) {
            const QString url = ardTextOf(ardMember(medium, "url")).value_or(QString());
            if (url.isEmpty())
                continue;
            if (ardTextOf(ardMember(medium, "mimeType")).value_or(QString()).contains(QLatin1String("mpegurl"))) {
                if (!hls)
                    hls = url;
                continue;
            }
            const int width = widthIn(url);
            if (width > widest) {
                widest = width;
                file = url;
            }
        }
    }
    co_return file ? *file : hls.value_or(address);
}

} // namespace

QCoro::Task<QByteArray> ArdPageFetch::page(QString)
{
    co_return QByteArrayLiteral("{}");
}

// Null arguments are replaced here, so the methods use both members without checking them.
ArdSource::ArdSource(std::shared_ptr<ArdPageFetch> fetch, const Clock *clock)
    : m_fetch(fetch ? std::move(fetch) : std::make_shared<ArdPageFetch>()), m_clock(clock ? clock : &Clock::system())
{}

// Each operation holds the page fetch itself, so a source dropped while it runs does not pull it away.

QCoro::Task<ProviderResult<QList<VodCategory>>> ArdSource::categoriesFor(QString kindWord)
{
    // Answered without a fetch, as the one live category is fixed.
    if (kindWord == QLatin1String("live"))
        co_return ardOkWith(QList<VodCategory>{VodCategory{
            .id = QStringLiteral("Live"), .name = QStringLiteral("Live"), .count = std::nullopt, .adult = false}});
    // Any word other than "live" and "series" is treated as films.
    const bool series = kindWord == QLatin1String("series");
    const std::shared_ptr<ArdPageFetch> fetch = m_fetch;
    const QList<Section> sections = co_await homeSections(fetch, m_clock);
    QList<VodCategory> categories;
    for (const Section &section : sections) {
        if (section.title.isEmpty())
            continue;
        const auto count = std::count_if(section.teasers.cbegin(), section.teasers.cend(), [series](const Teaser &t) {
            return series ? isShow(t) : t.type == QLatin1String("ondemand");
        });
        // The id keeps the full title because items are matched by it; only the displayed name is
        // capped. Sections with nothing of the wanted kind are left out.
        if (count > 0)
            categories.append(VodCategory{
                .id = section.title, .name = cappedName(section.title), .count = int(count), .adult = false});
    }
    co_return ardOkWith(std::move(categories));
}

QCoro::Task<ProviderResult<QList<LiveChannel>>> ArdSource::getLiveStreams()
{
    return liveOf(m_fetch, m_clock);
}

QCoro::Task<ProviderResult<QList<VodItem>>> ArdSource::getVodStreams()
{
    return filmsOf(m_fetch, m_clock);
}

QCoro::Task<ProviderResult<QList<SeriesItem>>> ArdSource::getSeries()
{
    return seriesOf(m_fetch, m_clock);
}

QCoro::Task<ProviderResult<QList<Episode>>> ArdSource::episodesOf(qint64 seriesId)
{
    return episodesOfShow(m_fetch, m_clock, seriesId);
}

QCoro::Task<QString> ArdSource::resolve(QString address)
{
    return resolvedOf(m_fetch, std::move(address));
}

bool ArdSource::isWrapped(const QString &address)
{
    return address.startsWith(kArdScheme);
}

// Static because the state belongs to the process, not to one source. `showTargets` stays: an id
// is derived from its target, so a recorded pair does not go stale with the home page.
void ArdSource::forget()
{
    State &s = state();
    s.home.reset();
    s.homeLoadedMicros = 0;
    s.episodes.clear();
}

// The factory ignores the configuration, since a source of this kind takes nothing from it.
void ArdSource::anmelden()
{
    CatalogSource::registerFactory(SourceKind::ard, [](const XtreamConfig &) { return std::make_shared<ArdSource>(); });
    AppSettings::instance().addSourceCacheDrop([] { forget(); });
}

} // namespace tolvek
