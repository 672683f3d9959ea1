#pragma once

#include "core/library/library_types.h"
#include "core/utils/seam.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QMap>
#include <QString>

#include <memory>
#include <optional>

namespace tolvek {

class HttpClient;
struct SourceListing;

/// One media file found in a private-library source.
struct MediaEntry
{
    /// The file name as shown.
    QString name;
    bool isImage = false;
    /// The local file, for local sources.
    std::optional<QString> file;
    /// The address to open, for network sources.
    std::optional<QString> url;
    /// Request headers for `url` (the sign-in of an HTTP source).
    QMap<QString, QString> headers;
    std::optional<qint64> size;
    /// The folder below the source's root ("/" between parts); empty at the top and for network sources.
    QString folder;

    bool operator==(const MediaEntry &other) const = default;
};

/// The entries of one folder of a series category; "Einzeldateien" for the files at the top.
struct MediaFolder
{
    QString name;
    QList<MediaEntry> entries;
};

/// The verdict of testing a source. `tooLarge`: the folder's listing is longer than a listing may be
/// (`kListingMaxBytes`), and none of it was read.
enum class ProbeStatus { ok, noMedia, noListing, authFailed, unreachable, notFound, unsupported, tooLarge };

/// The most a folder's listing may take; a longer one gives no list at all rather than a cut one.
constexpr qint64 kListingMaxBytes = 4ll * 1024 * 1024;

struct SourceProbe
{
    ProbeStatus status = ProbeStatus::unreachable;
    /// Video and image files found; 0 unless `ok`.
    int count = 0;
    /// "HTTP <code>", the folder, or a shortened error text.
    std::optional<QString> detail;
    /// With `tooLarge`: the listing's size as the server announced it; none when it did not.
    std::optional<qint64> listingBytes = std::nullopt;
};

/// What scanning a category found.
struct CategoryScan
{
    /// Sorted by name ignoring case; a source that failed adds nothing.
    QList<MediaEntry> entries;
    /// The verdict of the first source whose listing was too large to be read.
    std::optional<SourceProbe> tooLarge = std::nullopt;
};

/// Reads the sources of private-library categories: local folders, WebDAV and HTTP index pages, FTP folders.
/// SMB shares are never contacted. Nothing is cached; scans never report errors.
class LibraryScanner : public Seam<LibraryScanner>
{
public:
    LibraryScanner();
    virtual ~LibraryScanner();

    /// The entries of every source of `category` fitting its kind, sorted by name ignoring case (a failing source
    /// is left out, one whose listing is too large is named). Never none: the optional lets a stand-in report a
    /// failed scan.
    virtual QCoro::Task<std::optional<CategoryScan>> scanCategory(PrivateCategory category);
    /// Entries grouped by folder, groups sorted by name ignoring case, "Einzeldateien" last.
    static QList<MediaFolder> grouped(const QList<MediaEntry> &entries);
    /// The entries of one source that fit `kind`.
    QCoro::Task<QList<MediaEntry>> scanSource(LibrarySource source, PrivateKind kind);
    /// Tests one source: video and image files together, whatever the category's kind.
    virtual QCoro::Task<SourceProbe> probeSource(LibrarySource source);

    static inline const QString kEinzeldateien = QStringLiteral("Einzeldateien");

private:
    struct SourceScan;
    QCoro::Task<SourceScan> scanned(LibrarySource source, PrivateKind kind);
    /// The listing of a WebDAV, index-page or FTP folder.
    QCoro::Task<SourceListing> networkListing(LibrarySource source);

    std::unique_ptr<HttpClient> m_http;
};

} // namespace tolvek
