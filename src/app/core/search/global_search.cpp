#include "core/search/global_search.h"

#include "core/config/app_settings.h"
#include "core/config/category_order_store.h"
#include "core/library/private_library.h"
#include "core/profiles/adult_filter.h"
#include "core/profiles/kids_filter.h"
#include "core/profiles/profile_manager.h"
#include "core/recording/recording_service.h"
#include "core/search/folded_names.h"
#include "core/utils/freed_on_worker.h"
#include "core/utils/memo.h"
#include "core/xtream/series_library.h"
#include "core/xtream/vod_library.h"
#include "core/xtream/xtream_client.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QHash>
#include <QSet>
#include <QTextBoundaryFinder>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <array>
#include <exception>
#include <vector>

namespace tolvek {

namespace {

using Names = QHash<QString, QString>;

const QString kLive = QStringLiteral("live");
const QString kSeries = QStringLiteral("series");
const QString kVod = QStringLiteral("vod");

QCoro::Task<ProviderResult<QList<LiveChannel>>> liveFromProvider()
{
    const XtreamClient client(AppSettings::instance().xtreamConfig());
    co_return co_await client.getLiveStreams();
}

QCoro::Task<ProviderResult<QList<SeriesItem>>> seriesFromMemo()
{
    co_return co_await SeriesLibrary::instance().get();
}

QCoro::Task<ProviderResult<QList<VodItem>>> filmsFromMemo()
{
    co_return co_await VodLibrary::instance().get();
}

QCoro::Task<ProviderResult<QList<VodCategory>>> categoriesFromProvider(QString kind)
{
    const XtreamClient client(AppSettings::instance().xtreamConfig());
    if (kind == kLive)
        co_return co_await client.getLiveCategories();
    if (kind == kSeries)
        co_return co_await client.getSeriesCategories();
    co_return co_await client.getVodCategories();
}

QString nameOf(const LiveChannel &channel)
{
    return channel.name();
}

template <typename Item> QString nameOf(const Item &item)
{
    return item.title();
}

/// A fetched list with its folded names, built once per list.
template <typename Item> struct Indexed
{
    QList<Item> items;
    FoldedNames names;

    // The titles are taken on the pool's threads while they are folded.
    explicit Indexed(QList<Item> list)
        : items(std::move(list)), names(
                                      items.size(), [this](qsizetype i) { return nameOf(items.at(i)); },
                                      [this](qsizetype i) { return items.at(i).categoryId(); })
    {}
};

template <typename Item> using Index = std::shared_ptr<const Indexed<Item>>;

/// Folds and sorts the names of `list` on a worker thread: for 10⁵ items that takes longer than a frame.
template <typename Item> QCoro::Task<Index<Item>> indexed(QList<Item> list)
{
    // Whoever lets go of it last, a search finishing after the area was left included, does not free it in place.
    auto building = QtConcurrent::run([list]() { return makeFreedOnWorker<Indexed<Item>>(list); });
    co_return co_await building;
}

/// What a child profile may see of one section, and what is hidden there.
struct Rules
{
    bool kids = false;
    int maxFsk = 12;
    QSet<QString> hidden;
    QSet<QString> allowed;
};

Rules rulesFor(const QString &section)
{
    const Profile profile = ProfileManager::instance().active();
    return Rules{profile.isKids, profile.maxFsk, CategoryOrderStore::instance().hiddenFor(section),
                 profile.isKids ? profile.allowedFor(section) : QSet<QString>{}};
}

QString fileTitle(const QString &path)
{
    const QString segment = path.section(QLatin1Char('/'), -1, -1, QString::SectionSkipEmpty);
    const qsizetype dot = segment.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? segment.left(dot) : segment;
}

/// Orders hits that were not found through an index, by the same rules as `FoldedNames::rankedMatches`.
QList<SearchHit> ranked(QList<SearchHit> hits, const QString &query)
{
    struct Keyed
    {
        int rank;
        QString folded;
        qsizetype at;
    };
    std::vector<Keyed> keys;
    keys.reserve(size_t(hits.size()));
    for (qsizetype i = 0; i < hits.size(); ++i) {
        QString folded = FoldedNames::fold(hits[i].title);
        keys.push_back({FoldedNames::rank(folded, query), std::move(folded), i});
    }
    std::stable_sort(keys.begin(), keys.end(), [](const Keyed &a, const Keyed &b) {
        return a.rank != b.rank ? a.rank < b.rank : a.folded < b.folded;
    });
    QList<SearchHit> out;
    out.reserve(hits.size());
    for (const Keyed &key : keys)
        out.append(std::move(hits[key.at]));
    return out;
}

/// A child profile sees only the recordings it made.
QCoro::Task<bool> shownTo(Profile profile, QString file)
{
    if (!profile.isKids)
        co_return true;
    const std::optional<QString> owner = co_await RecordingService::instance().ownerOf(file);
    co_return owner &&*owner == profile.id;
}

/// Characters as a reader counts them: an accent typed as its own mark, an emoji or a flag is one.
qsizetype characterCount(const QString &text)
{
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (graphemes.toNextBoundary() > 0)
        ++count;
    return count;
}

bool skipsMetaFile(const QFileInfo &file)
{
    return file.fileName().endsWith(QLatin1String(".meta.json"));
}

} // namespace

QString toString(SearchArea area)
{
    switch (area) {
    case SearchArea::vod:
        return QStringLiteral("SearchArea.vod");
    case SearchArea::series:
        return QStringLiteral("SearchArea.series");
    case SearchArea::live:
        return QStringLiteral("SearchArea.live");
    case SearchArea::mediathek:
        return QStringLiteral("SearchArea.mediathek");
    case SearchArea::private_:
        return QStringLiteral("SearchArea.private");
    case SearchArea::recordings:
        return QStringLiteral("SearchArea.recordings");
    }
    return {};
}

std::optional<QString> SearchHit::image() const
{
    if (const auto *film = std::get_if<VodItem>(&payload))
        return film->icon();
    if (const auto *series = std::get_if<SeriesItem>(&payload))
        return series->cover();
    if (const auto *channel = std::get_if<LiveChannel>(&payload))
        return channel->logo();
    return std::nullopt;
}

struct GlobalSearch::State
{
    Sources sources;
    // Each fetched and indexed once per settings revision, shared by everyone who asks while that is under way.
    Memo<int, ProviderResult<Index<LiveChannel>>> live;
    Memo<int, ProviderResult<Index<SeriesItem>>> series;
    // The film list is the film-list memo's; only its index is held here, built once per list, which its data
    // identifies: a refreshed film list is indexed anew.
    Memo<quintptr, Index<VodItem>> filmIndex;
    quintptr indexedFilms = 0;
    // A failure gives no names, held like an answer until the next reset.
    Memo<QString, Names> names;

    void forget()
    {
        live.drop();
        series.drop();
        filmIndex.drop();
        names.drop();
    }

    void checkRevision()
    {
        const int current = AppSettings::instance().revision.value();
        live.follow(current);
        series.follow(current);
        filmIndex.follow(current);
        names.follow(current);
    }
};

namespace {

template <typename Item>
QCoro::Task<ProviderResult<Index<Item>>> memoList(Memo<int, ProviderResult<Index<Item>>> &memo,
                                                  std::function<QCoro::Task<ProviderResult<QList<Item>>>()> fetch)
{
    using Result = ProviderResult<Index<Item>>;
    typename Memo<int, Result>::Start start = [fetch]() -> QCoro::Task<Result> {
        const ProviderResult<QList<Item>> fetched = co_await fetch();
        if (!fetched.ok())
            co_return Result::failed(*fetched.error);
        const QList<Item> list = fetched.value;
        Index<Item> made = co_await indexed(list);
        co_return Result{made};
    };
    // A failure reaches the caller and is asked for again next time.
    return memo.get(0, std::move(start), [](const Result &result) { return result.ok(); });
}

QCoro::Task<Names> namesFor(std::shared_ptr<GlobalSearch::State> state, QString kind)
{
    Memo<QString, Names>::Start start = [state, kind]() -> QCoro::Task<Names> {
        const QString asked = kind;
        const ProviderResult<QList<VodCategory>> result = co_await state->sources.categories(asked);
        Names names;
        for (const VodCategory &category : result.value)
            names.insert(category.id, category.name);
        co_return names;
    };
    co_return co_await state->names.get(kind, std::move(start));
}

/// The per-category verdicts and subtitles of one query.
struct CategoryView
{
    std::vector<char> passes;
    std::vector<std::optional<QString>> names;
    bool uncategorisedPasses = true;
};

/// `kidsNeedCategory`: live channels of child profiles need an allowed category even when none is allowed.
CategoryView viewOf(const FoldedNames &index, const Rules &rules, const Names &names, bool kidsNeedCategory)
{
    const QStringList &ids = index.categoryIds();
    CategoryView view;
    view.passes.resize(size_t(ids.size()));
    view.names.resize(size_t(ids.size()));
    const bool limited = rules.kids && (kidsNeedCategory || !rules.allowed.isEmpty());
    view.uncategorisedPasses = !limited;
    for (qsizetype c = 0; c < ids.size(); ++c) {
        const QString &id = ids[c];
        view.passes[size_t(c)] = !rules.hidden.contains(id) && (!limited || rules.allowed.contains(id));
        const auto name = names.constFind(id);
        if (name != names.constEnd())
            view.names[size_t(c)] = *name;
    }
    return view;
}

// The rules of a child profile that look at the item itself.
bool childMaySee(const Indexed<VodItem> &index, int position, const Rules &rules)
{
    return KidsFilter::filmPasses(index.items[index.names.item(position)], rules.maxFsk);
}

bool childMaySee(const Indexed<SeriesItem> &index, int position, const Rules &rules)
{
    return KidsFilter::seriesPasses(index.names.title(position), index.items[index.names.item(position)].seriesId(),
                                    rules.maxFsk);
}

bool childMaySee(const Indexed<LiveChannel> &index, int position, const Rules &)
{
    return !AdultFilter::isAdultName(index.names.title(position));
}

/// The ranked hits of one indexed list under `rules`, the active profile's for `section`.
template <typename Item>
QList<SearchHit> indexedHits(const Indexed<Item> &indexed, SearchArea area, const QString &section,
                             const QString &query, const Names &categoryNames, const Rules &rules)
{
    // Live channels of child profiles need an allowed category even when none is allowed.
    const CategoryView view = viewOf(indexed.names, rules, categoryNames, section == kLive);
    const FoldedNames &names = indexed.names;
    const std::vector<int> order = names.rankedMatches(query, [&](int position) {
        const int category = names.categoryOf(position);
        if (!(category < 0 ? view.uncategorisedPasses : bool(view.passes[size_t(category)])))
            return false;
        return !rules.kids || childMaySee(indexed, position, rules);
    });
    QList<SearchHit> hits;
    hits.reserve(qsizetype(order.size()));
    // Hits lie scattered over the list: ask for the item a few hits ahead while this one is copied.
    constexpr size_t ahead = 8;
    for (size_t i = 0; i < order.size(); ++i) {
        if (i + ahead < order.size())
            __builtin_prefetch(indexed.items.constData() + names.item(order[i + ahead]));
        const int position = order[i];
        const int category = names.categoryOf(position);
        hits.append(SearchHit{area, names.title(position), category < 0 ? std::nullopt : view.names[size_t(category)],
                              SearchPayload(indexed.items[names.item(position)])});
    }
    return hits;
}

/// The hits of one indexed list. Without the rules of a child profile, which ask the profile's caches, they are
/// matched on a worker thread: two letters over 10⁵ names take longer than a frame.
template <typename Item>
QCoro::Task<QList<SearchHit>> hitsOf(Index<Item> index, SearchArea area, QString section, QString query, Names names)
{
    const Rules rules = rulesFor(section);
    if (rules.kids)
        co_return indexedHits(*index, area, section, query, names, rules);
    auto matching = QtConcurrent::run([index, area, section, query, names, rules]() {
        return indexedHits(*index, area, section, query, names, rules);
    });
    co_await matching;
    // Taken out of the future: a copy left in it would be freed with the future's watcher, on this thread, and may be
    // the last one when the screen has handed its hits to a worker already.
    co_return matching.takeResult();
}

QCoro::Task<ProviderResult<QList<SearchHit>>> searchVod(std::shared_ptr<GlobalSearch::State> state, QString query)
{
    const ProviderResult<QList<VodItem>> films = co_await state->sources.films();
    if (!films.ok())
        co_return ProviderResult<QList<SearchHit>>::failed(*films.error);
    const QString kind = kVod;
    const Names names = co_await namesFor(state, kind);
    const auto listKey = quintptr(films.value.constData());
    if (listKey != state->indexedFilms) {
        state->filmIndex.drop();
        state->indexedFilms = listKey;
    }
    Memo<quintptr, Index<VodItem>>::Start start = [list = films.value]() -> QCoro::Task<Index<VodItem>> {
        co_return co_await indexed(list);
    };
    const Index<VodItem> index = co_await state->filmIndex.get(listKey, std::move(start));
    QCoro::Task<QList<SearchHit>> hits = hitsOf(index, SearchArea::vod, kind, query, names);
    QList<SearchHit> found = co_await std::move(hits);
    co_return ProviderResult<QList<SearchHit>>{std::move(found)};
}

/// Series and live channels: their lists are remembered here.
template <typename Item>
QCoro::Task<ProviderResult<QList<SearchHit>>>
searchMemoised(std::shared_ptr<GlobalSearch::State> state, Memo<int, ProviderResult<Index<Item>>> &memo,
               const std::function<QCoro::Task<ProviderResult<QList<Item>>>()> &fetch, SearchArea area, QString kind,
               QString query)
{
    const ProviderResult<Index<Item>> index = co_await memoList(memo, fetch);
    if (!index.ok())
        co_return ProviderResult<QList<SearchHit>>::failed(*index.error);
    const Names names = co_await namesFor(state, kind);
    QCoro::Task<QList<SearchHit>> hits = hitsOf(index.value, area, kind, query, names);
    QList<SearchHit> found = co_await std::move(hits);
    co_return ProviderResult<QList<SearchHit>>{std::move(found)};
}

QCoro::Task<ProviderResult<QList<SearchHit>>> searchPrivate(QString query)
{
    const bool kids = ProfileManager::instance().active().isKids;
    QList<SearchHit> hits;
    const QList<PrivateCategory> categories = PrivateLibrary::instance().visible(kids);
    for (const PrivateCategory &category : categories) {
        if (category.sources.isEmpty())
            continue;
        std::optional<CategoryScan> scan;
        try {
            scan = co_await LibraryScanner::instance().scanCategory(category);
        } catch (const std::exception &) {
            scan.reset();
        }
        if (!scan)
            continue;
        for (const MediaEntry &entry : std::as_const(scan->entries)) {
            if (!FoldedNames::fold(entry.name).contains(query))
                continue;
            const QString subtitle =
                entry.folder.isEmpty() ? category.name : category.name + QStringLiteral(" · ") + entry.folder;
            hits.append(SearchHit{SearchArea::private_, entry.name, subtitle, SearchPayload(entry)});
        }
    }
    co_return ProviderResult<QList<SearchHit>>{ranked(std::move(hits), query)};
}

/// A recording whose title or folder name contains the query, before the profile is asked about it.
struct RecordingMatch
{
    QString title;
    std::optional<QString> folder;
    QFileInfo file;
    QString path;
};

/// The matching recordings among the direct entries of `folder` and the direct files of its subfolders, in the order
/// of their names. Run on a worker: listing a folder on a slow or network disk may take seconds.
QList<RecordingMatch> matchingRecordings(const QString &folder, const QString &query)
{
    QList<RecordingMatch> matches;
    const QDir dir(folder);
    if (!dir.exists())
        return matches;
    const QDir::Filters listed = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;
    const QFileInfoList entries = dir.entryInfoList(listed, QDir::Name);
    for (const QFileInfo &entry : entries) {
        if (entry.isDir()) {
            const QString name = entry.absoluteFilePath().section(QLatin1Char('/'), -1, -1, QString::SectionSkipEmpty);
            const bool folderMatches = FoldedNames::fold(name).contains(query);
            const QFileInfoList files =
                QDir(entry.absoluteFilePath()).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
            for (const QFileInfo &file : files) {
                if (skipsMetaFile(file))
                    continue;
                const QString title = fileTitle(file.filePath());
                if (folderMatches || FoldedNames::fold(title).contains(query))
                    matches.append(RecordingMatch{title, name, file, file.absoluteFilePath()});
            }
        } else if (entry.isFile() && !skipsMetaFile(entry)) {
            const QString title = fileTitle(entry.filePath());
            if (FoldedNames::fold(title).contains(query))
                matches.append(RecordingMatch{title, std::nullopt, entry, entry.absoluteFilePath()});
        }
    }
    return matches;
}

QCoro::Task<ProviderResult<QList<SearchHit>>> searchRecordings(QString query)
{
    const Profile profile = ProfileManager::instance().active();
    const QString folder = co_await RecordingService::instance().recordingsDirectory();
    QList<SearchHit> hits;
    if (folder.isEmpty())
        co_return ProviderResult<QList<SearchHit>>{hits};
    auto listing = QtConcurrent::run([folder, query]() { return matchingRecordings(folder, query); });
    co_await listing;
    const QList<RecordingMatch> matches = listing.takeResult();
    for (const RecordingMatch &match : matches) {
        if (!co_await shownTo(profile, match.path))
            continue;
        hits.append(SearchHit{SearchArea::recordings, match.title, match.folder, SearchPayload(match.file)});
    }
    co_return ProviderResult<QList<SearchHit>>{ranked(std::move(hits), query)};
}

} // namespace

GlobalSearch::GlobalSearch(Sources sources) : m_state(std::make_shared<State>())
{
    m_state->sources = std::move(sources);
    Sources &own = m_state->sources;
    if (!own.liveStreams)
        own.liveStreams = &liveFromProvider;
    if (!own.series)
        own.series = &seriesFromMemo;
    if (!own.films)
        own.films = &filmsFromMemo;
    if (!own.categories)
        own.categories = &categoriesFromProvider;
}

GlobalSearch::~GlobalSearch() = default;

GlobalSearch &GlobalSearch::instance()
{
    static GlobalSearch search;
    return search;
}

QCoro::Task<ProviderResult<QList<SearchHit>>> GlobalSearch::search(SearchArea area, QString text)
{
    const QString trimmed = text.trimmed();
    if (characterCount(trimmed) < 2)
        co_return ProviderResult<QList<SearchHit>>{};
    const QString query = FoldedNames::fold(trimmed);
    const std::shared_ptr<State> state = m_state;
    state->checkRevision();
    switch (area) {
    case SearchArea::vod:
        co_return co_await searchVod(state, query);
    case SearchArea::series: {
        const QString kind = kSeries;
        co_return co_await searchMemoised(state, state->series, state->sources.series, area, kind, query);
    }
    case SearchArea::live: {
        const QString kind = kLive;
        co_return co_await searchMemoised(state, state->live, state->sources.liveStreams, area, kind, query);
    }
    case SearchArea::mediathek:
        break;
    case SearchArea::private_:
        co_return co_await searchPrivate(query);
    case SearchArea::recordings:
        co_return co_await searchRecordings(query);
    }
    co_return ProviderResult<QList<SearchHit>>{};
}

QCoro::Task<QList<LiveChannel>> GlobalSearch::allLiveChannels()
{
    const std::shared_ptr<State> state = m_state;
    state->checkRevision();
    const ProviderResult<Index<LiveChannel>> index = co_await memoList(state->live, state->sources.liveStreams);
    auto copy = index.ok() ? index.value->items : QList<LiveChannel>{};
    co_return copy;
}

void GlobalSearch::forget()
{
    m_state->forget();
}

} // namespace tolvek
