/*
 * Turns the folders of a private library into lists of media entries, or tests one folder and
 * gives a verdict. Scans go through scanned(), which walks a local folder or takes a network
 * listing and keeps the names fitting the category's kind; scanCategory() awaits it source by
 * source and sorts the joined entries once at the end. probeSource() uses the same walk and the
 * same listings but counts videos and images together. Long work runs on workers and is awaited.
 * HTTP listings borrow the client in m_http by reference, so the scanner must outlive its running
 * scans.
 */
#include "core/library/library_scanner.h"

#include "core/library/ftp_listing.h"
#include "core/library/http_listing.h"
#include "core/library/local_walk.h"
#include "core/library/private_library.h"
#include "core/net/anmeldung_umleitung.h"
#include "core/net/http_client.h"
#include "core/utils/lenient_text.h"

#include <QCoro/QCoroFuture>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace tolvek {

namespace {

using Fits = bool (*)(const QString &);

// Video and series share the video test; only an image category takes images.
Fits fitsKind(PrivateKind kind)
{
    return kind == PrivateKind::image ? &PrivateLibrary::isImage : &PrivateLibrary::isVideo;
}

bool isMedia(const QString &name)
{
    return PrivateLibrary::isVideo(name) || PrivateLibrary::isImage(name);
}

// A listed name as shown: percent-decoded (leniently: Latin-1 when its bytes are plainly Latin-1), or as listed when
// it does not decode to text. None when it is no safe name as listed or once decoded: the server decodes it again when
// it is asked for it.
std::optional<QString> decoded(const QString &listed)
{
    // Both forms are tested because an escape such as "%2F" shows its character only after
    // decoding.
    const QString text = lenientText(QByteArray::fromPercentEncoding(listed.toUtf8()));
    if (!isSafeServerName(listed) || !isSafeServerName(text))
        return std::nullopt;
    // A replacement character that only the decoding brought in means the bytes were no readable
    // text, so the listed form is shown. One that was already listed says nothing about the
    // decoding, and the decoded text stays.
    return text.contains(QChar::ReplacementCharacter) && !listed.contains(QChar::ReplacementCharacter) ? listed : text;
}

QCoro::Task<QList<MediaEntry>> walked(QString folder, Fits fits)
{
    // The worker holds its own copies of the folder and the test, so it refers to nothing in this
    // coroutine's frame.
    QFuture<QList<MediaEntry>> walking = QtConcurrent::run(
        [folder, fits] { return walkLocalFolder(folder, [fits](const QString &n) { return fits(n); }); });
    co_return co_await walking;
}

QList<MediaEntry> httpEntries(const LibrarySource &source, const QList<ListedFile> &files, Fits fits)
{
    const QString base = httpBaseAddress(source);
    const QMap<QString, QString> signIn = httpSignIn(source);
    QList<MediaEntry> entries;
    for (const ListedFile &file : files) {
        const std::optional<QString> name = decoded(file.name);
        if (!name || !fits(*name))
            continue;
        MediaEntry entry;
        entry.name = *name;
        entry.isImage = PrivateLibrary::isImage(*name);
        // Joined from the name as listed, not as decoded: "My%20Film.mkv" is shown as "My
        // Film.mkv" but requested with its "%20". The base already ends with "/".
        entry.url = base + file.name;
        entry.headers = signIn;
        entries.append(std::move(entry));
    }
    return entries;
}

QList<MediaEntry> ftpEntries(const LibrarySource &source, const QList<ListedFile> &files, Fits fits)
{
    QList<MediaEntry> entries;
    for (const ListedFile &file : files) {
        // FTP names are taken literally, without percent-decoding. A "/" would lead out of the one
        // folder that was listed, so such a name is dropped.
        if (!isSafeServerName(file.name) || file.name.contains(QLatin1Char('/')) || !fits(file.name))
            continue;
        MediaEntry entry;
        entry.name = file.name;
        entry.isImage = PrivateLibrary::isImage(file.name);
        entry.url = ftpEntryAddress(source, file.name);
        // Only FTP entries can have a size here; the HTTP parsers list names alone.
        entry.size = file.size;
        entries.append(std::move(entry));
    }
    return entries;
}

// The entries of a network folder's listing that fit. On a worker: checking and decoding the tens of thousands of names
// a listing at the cap holds would hold the interface thread.
QCoro::Task<QList<MediaEntry>> listedEntries(LibrarySource source, QList<ListedFile> files, Fits fits)
{
    // Whatever is not HTTP is treated as FTP, so callers must pass no other type.
    const auto make = source.type() == SourceType::http ? &httpEntries : &ftpEntries;
    QFuture<QList<MediaEntry>> making = QtConcurrent::run(make, std::move(source), std::move(files), fits);
    co_return co_await making;
}

// The entries as a stable sort comparing their lower-case names orders them, each name lowered once.
QList<MediaEntry> sortedByName(QList<MediaEntry> entries)
{
    // Each lowered name travels with its entry's index, and the sort compares names only. "b.mkv",
    // "A.mkv", "a.mkv" become (b.mkv, 0), (a.mkv, 1), (a.mkv, 2) and come out as "A.mkv", "a.mkv",
    // "b.mkv": equal names keep their source order.
    QList<std::pair<QString, qsizetype>> keys;
    keys.reserve(entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i)
        keys.append({entries[i].name.toLower(), i});
    std::stable_sort(keys.begin(), keys.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<MediaEntry> sorted;
    sorted.reserve(entries.size());
    // Each index occurs exactly once, so no entry is moved from twice.
    for (const auto &[key, i] : std::as_const(keys))
        sorted.append(std::move(entries[i]));
    return sorted;
}

// Names that decoded() rejects do not count. No entries are built, since a probe needs only the
// number.
int mediaCount(const QList<ListedFile> &files)
{
    return int(std::count_if(files.cbegin(), files.cend(), [](const ListedFile &file) {
        const std::optional<QString> name = decoded(file.name);
        return name && isMedia(*name);
    }));
}

HttpClient::Optionen httpOptions()
{
    HttpClient::Optionen options;
    options.connectTimeoutMs = 10'000;
    options.receiveTimeoutMs = 20'000;
    options.anpassen = anmeldungNurBeimUrsprung;
    return options;
}

} // namespace

// For a network source at most one of the two is filled: a listing that is too large yields no
// entries.
struct LibraryScanner::SourceScan
{
    QList<MediaEntry> entries;
    /// The listing's verdict when it was too large to be read.
    std::optional<SourceProbe> tooLarge;
};

LibraryScanner::LibraryScanner() : m_http(std::make_unique<HttpClient>(httpOptions())) {}

// Defined here, where HttpClient is complete; the header only declares it, and the unique_ptr
// needs the full type to delete it.
LibraryScanner::~LibraryScanner() = default;

QCoro::Task<std::optional<CategoryScan>> LibraryScanner::scanCategory(PrivateCategory category)
{
    CategoryScan scan;
    // The category was taken by value, so this reference into its sources stays valid across the
    // awaits.
    for (const LibrarySource &source : std::as_const(category.sources)) {
        SourceScan found = co_await scanned(source, category.kind);
        scan.entries.append(std::move(found.entries));
        // The first verdict stays; later sources are still scanned and still add their entries.
        if (!scan.tooLarge)
            scan.tooLarge = std::move(found.tooLarge);
    }
    // A listing at the cap gives tens of thousands of entries: sorting them would hold the interface thread.
    QFuture<QList<MediaEntry>> sorting = QtConcurrent::run(&sortedByName, std::move(scan.entries));
    scan.entries = co_await sorting;
    co_return scan;
}

QList<MediaFolder> LibraryScanner::grouped(const QList<MediaEntry> &entries)
{
    QList<MediaFolder> groups;
    // Kept apart from the groups so that the sort cannot move it from the end. A real folder of
    // the same name still forms its own group.
    MediaFolder loose{kEinzeldateien, {}};
    for (const MediaEntry &entry : entries) {
        if (entry.folder.isEmpty()) {
            loose.entries.append(entry);
            continue;
        }
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&entry](const MediaFolder &g) { return g.name == entry.folder; });
        if (group == groups.end())
            groups.append(MediaFolder{entry.folder, {entry}});
        else
            group->entries.append(entry);
    }
    // Folders are matched by exact name above, so "Show" and "show" stay two groups; the stable
    // sort leaves them in order of first appearance.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const MediaFolder &a, const MediaFolder &b) { return a.name.toLower() < b.name.toLower(); });
    if (!loose.entries.isEmpty())
        groups.append(std::move(loose));
    return groups;
}

// Drops the too-large verdict: an empty list can mean an empty folder or a failed listing.
QCoro::Task<QList<MediaEntry>> LibraryScanner::scanSource(LibrarySource source, PrivateKind kind)
{
    SourceScan scan = co_await scanned(std::move(source), kind);
    co_return std::move(scan.entries);
}

QCoro::Task<LibraryScanner::SourceScan> LibraryScanner::scanned(LibrarySource source, PrivateKind kind)
{
    const Fits fits = fitsKind(kind);
    QList<MediaEntry> entries;
    SourceListing listing;
    switch (source.type()) {
    case SourceType::local:
        entries = co_await walked(source.path(), fits);
        break;
    case SourceType::http:
    case SourceType::ftp:
        // Passes a copy, because the source is needed again to build the entries' addresses.
        listing = co_await networkListing(source);
        if (listing.status == ProbeStatus::ok)
            entries = co_await listedEntries(source, std::move(listing.files), fits);
        break;
    case SourceType::smb:
        break;
    }
    std::optional<SourceProbe> tooLarge;
    if (listing.status == ProbeStatus::tooLarge)
        tooLarge = SourceProbe{ProbeStatus::tooLarge, 0, listing.detail, listing.listingBytes};
    co_return SourceScan{std::move(entries), std::move(tooLarge)};
}

QCoro::Task<SourceListing> LibraryScanner::networkListing(LibrarySource source)
{
    // Expects an HTTP or FTP source; everything but HTTP goes to the FTP lister.
    if (source.type() == SourceType::http)
        co_return co_await listHttpFolder(*m_http, std::move(source));
    co_return co_await listFtpFolder(std::move(source));
}

QCoro::Task<SourceProbe> LibraryScanner::probeSource(LibrarySource source)
{
    switch (source.type()) {
    case SourceType::smb:
        co_return SourceProbe{ProbeStatus::unsupported, 0, std::nullopt};
    case SourceType::local: {
        // Without this check a missing folder could not be told from one without media.
        if (!QFileInfo(source.path()).isDir())
            co_return SourceProbe{ProbeStatus::notFound, 0, source.path()};
        const QList<MediaEntry> videos = co_await walked(source.path(), &PrivateLibrary::isVideo);
        const QList<MediaEntry> images = co_await walked(source.path(), &PrivateLibrary::isImage);
        const int count = int(videos.size() + images.size());
        co_return count > 0 ? SourceProbe{ProbeStatus::ok, count, std::nullopt}
                            : SourceProbe{ProbeStatus::noMedia, 0, std::nullopt};
    }
    case SourceType::http:
    case SourceType::ftp:
        break;
    }
    SourceListing listing = co_await networkListing(std::move(source));
    // A failed listing passes on its verdict, detail and announced size unchanged.
    if (listing.status != ProbeStatus::ok)
        co_return SourceProbe{listing.status, 0, listing.detail, listing.listingBytes};
    // On a worker, as the entries of a scan are made.
    QFuture<int> counting = QtConcurrent::run(&mediaCount, std::move(listing.files));
    const int count = co_await counting;
    // A folder without media keeps the listing's detail, such as "HTTP 207"; a successful probe
    // carries none.
    co_return count > 0 ? SourceProbe{ProbeStatus::ok, count, std::nullopt}
                        : SourceProbe{ProbeStatus::noMedia, 0, listing.detail};
}

} // namespace tolvek
