/*
 * Looks up covers in three stages: the cache, an image on disk, then a poster from TMDB.
 * coverFor() and coverForFolder() build a cache key and pass a lookup to ueberCache(), which loads
 * the cache file first and starts the lookup only for an unknown key, through `m_laufend`, so that
 * simultaneous askers share one run. The lookups store what they learn with behalten(), which also
 * plans the write; an empty string in the cache means that the service has no poster. The object
 * may be destroyed while a coroutine waits, so a QPointer is checked after an await before members
 * are used again.
 */
#include "core/library/cover_resolver.h"

#include "core/config/app_settings.h"
#include "core/metadata/cache_json.h"
#include "core/metadata/tmdb_client.h"
#include "core/utils/detached_task.h"
#include "core/utils/scheduler.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>

namespace tolvek {

namespace {

const QStringList kBildEndungen = {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                   QStringLiteral("webp")};
const QStringList kOrdnerBilder = {QStringLiteral("cover"), QStringLiteral("folder"), QStringLiteral("poster"),
                                   QStringLiteral("thumb"), QStringLiteral("movie"),  QStringLiteral("default")};

// What the film-metadata service said: a poster or none, or nothing at all because the request failed.
struct PosterAntwort
{
    bool beantwortet = false;
    std::optional<QString> poster;
};

// The order of both lists is the precedence, with the name before the extension: "cover.webp" wins
// over "folder.jpg".
std::optional<QString> ersteDatei(const QDir &dir, const QStringList &namen)
{
    for (const QString &name : namen)
        for (const QString &endung : kBildEndungen) {
            const QString pfad = dir.filePath(name + QLatin1Char('.') + endung);
            if (QFileInfo(pfad).isFile())
                return pfad;
        }
    return std::nullopt;
}

// Worker thread: the image beside the video, else the folder's image.
std::optional<QString> lokalesBild(const QString &datei)
{
    const QFileInfo video(datei);
    const QDir dir = video.dir();
    // completeBaseName() cuts only the last extension, so "film.de.mkv" looks for "film.de.jpg"
    // and its siblings.
    if (const std::optional<QString> daneben = ersteDatei(dir, {video.completeBaseName()}))
        return daneben;
    return ersteDatei(dir, kOrdnerBilder);
}

// Accepts "S01E02", "s1.e5" and "S01 E003" anywhere in the name; the answer decides whether the
// service is asked for a series or a film.
bool istFolge(const QString &name)
{
    static const QRegularExpression folge(QStringLiteral("s\\d{1,2}[\\s._-]?e\\d{1,3}"),
                                          QRegularExpression::CaseInsensitiveOption);
    return folge.match(name).hasMatch();
}

// Takes all it needs as arguments and touches no resolver, so it may finish after the resolver is
// gone. Any exception becomes an answer with `beantwortet` false, which keeps the callers from
// storing a failed request as "no poster".
QCoro::Task<PosterAntwort> posterSuchen(TmdbArt art, QString titel, std::optional<int> jahr, Scheduler *scheduler)
{
    try {
        const TmdbClient client(AppSettings::instance().tmdbApiKey.text(), TmdbConfig::current(), scheduler);
        auto suche = client.poster(art, titel, jahr);
        std::optional<QString> poster = co_await std::move(suche);
        co_return PosterAntwort{true, std::move(poster)};
    } catch (...) {
        co_return PosterAntwort{};
    }
}

} // namespace

CoverResolver &CoverResolver::instance()
{
    static CoverResolver *resolver = new CoverResolver; // used until the process ends, by screens and their tasks
    return *resolver;
}

// `m_cache` is declared before `m_file` and must stay so: it has to be constructed when the reader
// and the snapshot are made from it. Null pointers are stored as they are and replaced by the
// system's at each use.
CoverResolver::CoverResolver(Scheduler *scheduler, Clock *clock)
    : m_scheduler(scheduler), m_clock(clock),
      m_file(QStringLiteral("library_covers.json"), cacheReader(m_cache, &readTextMembers),
             cacheSnapshot(m_cache, &writeTextMembers))
{}

CoverResolver::~CoverResolver() = default;

Scheduler &CoverResolver::scheduler() const
{
    return m_scheduler ? *m_scheduler : Scheduler::system();
}

// Works from the outside in: "Der.Film.2019.German.1080p.mkv" loses ".mkv", becomes "Der Film 2019
// German 1080p", is cut at "German", the first tag, and loses the year, which leaves "Der Film".
QString CoverResolver::cleanTitle(const QString &name)
{
    static const QRegularExpression punkte(QStringLiteral("[._]+"));
    static const QRegularExpression tag(
        QStringLiteral("\\b(1080p|2160p|720p|480p|4k|uhd|hdr|bluray|blu-ray|bdrip|brrip|webrip|web-dl|webdl|hdtv|"
                       "dvdrip|x264|x265|h264|h265|hevc|xvid|aac|ac3|dts|ddp?5[\\s.]?1|atmos|remux|proper|repack|"
                       "extended|unrated|directors?[\\s.]?cut|german|deutsch|englisch|multi|dual|ger[\\s.]?dub|"
                       "subbed|synced|complete|s\\d{1,2}e\\d{1,3})\\b"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression jahr(QStringLiteral("\\(?(19|20)\\d{2}\\)?"));
    static const QRegularExpression klammern(QStringLiteral("[\\[\\](){}]"));
    static const QRegularExpression leer(QStringLiteral("\\s{2,}"));
    static const QRegularExpression schluss(QStringLiteral("[-\u2013\u2014:,]+$"));

    QString text = name;
    const qsizetype punkt = text.lastIndexOf(QLatin1Char('.'));
    if (punkt > 0)
        text.truncate(punkt);
    // Has to come before the tag search: an underscore is a word character, so `\b` would find no
    // boundary before the tag in "Film_1080p".
    text.replace(punkte, QStringLiteral(" "));
    const QRegularExpressionMatch treffer = tag.match(text);
    // Only the first tag counts. One that starts within the first three characters cuts nothing,
    // so a title such as "German Film" is not emptied.
    if (treffer.hasMatch() && treffer.capturedStart() > 2)
        text.truncate(treffer.capturedStart());
    text.replace(jahr, QStringLiteral(" "));
    text.replace(klammern, QStringLiteral(" "));
    text = text.replace(leer, QStringLiteral(" ")).trimmed();
    text = text.remove(schluss).trimmed();
    // A name that is only a year, such as "2012.mkv", ends up empty and is returned whole,
    // extension included.
    return text.isEmpty() ? name : text;
}

std::optional<int> CoverResolver::yearOf(const QString &name, const Clock &clock)
{
    static const QRegularExpression jahr(QStringLiteral("(19|20)\\d{2}"));
    const QRegularExpressionMatch treffer = jahr.match(name);
    if (!treffer.hasMatch())
        return std::nullopt;
    const int year = treffer.captured(0).toInt();
    // The pattern already limits the number to 1900 to 2099, so the upper bound is the one that
    // decides: in 2025, 2027 passes and 2049 gives none. Later numbers in the name are not tried.
    return year >= 1900 && year <= clock.now().date().year() + 2 ? std::optional(year) : std::nullopt;
}

bool CoverResolver::isNetworkCover(const QString &location)
{
    return location.startsWith(QLatin1String("http://")) || location.startsWith(QLatin1String("https://"));
}

// None means that the key was never stored; an empty string is a stored answer and must be told
// apart by the caller.
std::optional<QString> CoverResolver::ausDemCache(const QString &key) const
{
    const QString *location = m_cache.find(key);
    return location ? std::optional(*location) : std::nullopt;
}

void CoverResolver::behalten(const QString &key, const QString &location)
{
    m_cache.put(key, location);
    // Only the first new entry starts the timer: entries at 0, 400 and 900 ms share the save at
    // 1,000 ms. The flag is cleared before that save starts, so an entry arriving while it runs
    // plans another one.
    if (std::exchange(m_schreibenGeplant, true))
        return;
    scheduler().nachMs(kSammelnMs, this, [this] {
        m_schreibenGeplant = false;
        startDetached(m_file.save());
    });
}

QCoro::Task<std::optional<QString>> CoverResolver::ueberCache(QString key, Nachschlagen nachschlagen)
{
    QPointer<CoverResolver> self(this);
    auto laden = m_file.load();
    // The cache is asked only after the load; before it, titles known from the file would be
    // looked up again.
    co_await std::move(laden);
    if (!self)
        co_return std::nullopt;
    const std::optional<QString> bekannt = ausDemCache(key);
    if (bekannt)
        co_return bekannt->isEmpty() ? std::nullopt : bekannt;
    // The lookup starts within `share`, while this object is known to exist.
    auto geteilt = m_laufend.share(key, std::move(nachschlagen));
    // No member is used after this await, so `self` needs no further check.
    co_return co_await std::move(geteilt);
}

QCoro::Task<std::optional<QString>> CoverResolver::coverFor(MediaEntry entry)
{
    // Names that clean to the same title share one entry: "Serie.S01E01.mkv" and
    // "serie.s01e02.mkv" both give "serie". The lambda copies key and entry because it may run
    // long after this call has returned.
    const QString key = cleanTitle(entry.name).toLower();
    return ueberCache(key, [this, key, entry] { return nachschlagen(key, entry); });
}

QCoro::Task<std::optional<QString>> CoverResolver::nachschlagen(QString key, MediaEntry entry)
{
    QPointer<CoverResolver> self(this);
    if (entry.file) {
        QFuture<std::optional<QString>> suche = QtConcurrent::run(&lokalesBild, *entry.file);
        const std::optional<QString> bild = co_await suche;
        if (!self)
            co_return std::nullopt;
        if (bild) {
            behalten(key, *bild);
            co_return bild;
        }
    }
    // Nothing is stored on this way out, so the title is looked up again once a key has been
    // configured.
    if (entry.isImage || !AppSettings::instance().tmdbKeyConfigured())
        co_return std::nullopt;
    const QString titel = cleanTitle(entry.name);
    if (titel.size() < 2)
        co_return std::nullopt;
    const TmdbArt art = istFolge(entry.name) ? TmdbArt::serie : TmdbArt::film;
    auto suche = posterSuchen(art, titel, yearOf(entry.name, m_clock ? *m_clock : Clock::system()), m_scheduler);
    const PosterAntwort antwort = co_await std::move(suche);
    // `self` is tested first: behalten() below needs the object, and a failed request must leave
    // the cache as it is.
    if (!self || !antwort.beantwortet)
        co_return std::nullopt;
    behalten(key, antwort.poster.value_or(QString()));
    co_return antwort.poster;
}

QCoro::Task<std::optional<QString>> CoverResolver::coverForFolder(MediaFolder folder)
{
    // The prefix keeps a folder's entry apart from that of a video with the same title. The name
    // is lower-cased but not cleaned here.
    const QString key = QStringLiteral("folder:") + folder.name.toLower();
    return ueberCache(key, [this, key, folder] { return ordnerNachschlagen(key, folder); });
}

QCoro::Task<std::optional<QString>> CoverResolver::ordnerNachschlagen(QString key, MediaFolder folder)
{
    QPointer<CoverResolver> self(this);
    // The directory of the first entry with a local file stands for the whole folder; without such
    // an entry the disk is skipped.
    const auto lokal = std::find_if(folder.entries.cbegin(), folder.entries.cend(),
                                    [](const MediaEntry &entry) { return entry.file.has_value(); });
    if (lokal != folder.entries.cend()) {
        const QString ordner = QFileInfo(*lokal->file).absolutePath();
        QFuture<std::optional<QString>> suche =
            QtConcurrent::run([ordner] { return ersteDatei(QDir(ordner), kOrdnerBilder); });
        const std::optional<QString> bild = co_await suche;
        if (!self)
            co_return std::nullopt;
        if (bild) {
            behalten(key, *bild);
            co_return bild;
        }
    }
    // Checked after the disk, so a folder that is not asked for at the service can still have a
    // local image.
    if (!AppSettings::instance().tmdbKeyConfigured() || folder.name.isEmpty() ||
        folder.name == LibraryScanner::kEinzeldateien)
        co_return std::nullopt;
    const QString titel = cleanTitle(folder.name);
    const std::optional<int> jahr = yearOf(folder.name, m_clock ? *m_clock : Clock::system());
    auto serie = posterSuchen(TmdbArt::serie, titel, jahr, m_scheduler);
    PosterAntwort antwort = co_await std::move(serie);
    if (!self)
        co_return std::nullopt;
    // The film search runs only when the service has answered that it knows no series poster. If
    // it then fails, its answer replaces the first one, nothing is stored, and both are asked
    // again next time.
    if (antwort.beantwortet && !antwort.poster) {
        auto film = posterSuchen(TmdbArt::film, titel, jahr, m_scheduler);
        antwort = co_await std::move(film);
        if (!self)
            co_return std::nullopt;
    }
    if (!antwort.beantwortet)
        co_return std::nullopt;
    behalten(key, antwort.poster.value_or(QString()));
    co_return antwort.poster;
}

} // namespace tolvek
