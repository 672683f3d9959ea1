/*
 * Lists a folder on an FTP server and builds the addresses of its files. listFtpFolder() splits
 * the source with ftpPlace(), refuses unusable values and hands a copied job to a worker thread,
 * where listBlocking() tests the connection, lets libcurl send MLSD and gathers the reply through
 * collect(). mlsdFiles() then turns the reply into files. ftpEntryAddress() uses the same
 * ftpPlace(), so an entry's address matches the folder that was listed.
 */
#include "core/library/ftp_listing.h"

#include "core/library/curl_library.h"

#include <QCoro/QCoroFuture>
#include <QTcpSocket>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

namespace tolvek {

namespace {

constexpr int kCheckTimeoutMs = 8000;
// A long on purpose: easySetopt is variadic and libcurl reads a long for these options, so an int
// would be the wrong type. The same holds for the `1L` values.
constexpr long kResponseTimeoutS = 15;

// Plain copies, so the worker thread has no tie to the LibrarySource.
struct FtpJob
{
    FtpPlace place;
    QString user;
    QString pass;
};

struct Collected
{
    QByteArray bytes;
    // libcurl reports the ended transfer only as a write error; this flag tells the size limit
    // from other failures.
    bool tooLarge = false;
};

// libcurl calls this for each block and goes on only while the returned count equals the block's
// size. A block that would pass the limit is not appended; a listing of exactly kListingMaxBytes
// is accepted.
size_t collect(char *data, size_t size, size_t count, void *target)
{
    auto *out = static_cast<Collected *>(target);
    const qint64 n = qint64(size * count);
    if (out->bytes.size() + n > kListingMaxBytes) {
        out->tooLarge = true;
        return 0; // ends the transfer
    }
    out->bytes.append(data, n);
    return size_t(n);
}

// An IPv6 address stands in brackets in an address.
QString hostPart(const QString &host)
{
    // QUrl::host() gives an IPv6 address without brackets, so "::1" becomes "[::1]" again.
    return host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
}

// Carriage return, line feed and NUL would end a command line early and let the rest be read as another command.
bool safeForCommand(const QString &text)
{
    return !text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')) && !text.contains(QChar(0));
}

QString curlMessage(const CurlFunctions &curl, CURLcode code, const char *buffer)
{
    // The buffer starts zeroed and stays empty when libcurl has no detail; the general text for
    // the code then serves.
    const QString detail = QString::fromUtf8(buffer);
    return detail.isEmpty() ? QString::fromUtf8(curl.easyStrerror(code)) : detail;
}

SourceListing listBlocking(const FtpJob &job)
{
    {
        // A plain connection first, so that an unreachable host is told apart from failures
        // libcurl meets later.
        QTcpSocket check;
        check.connectToHost(job.place.host, quint16(job.place.port));
        if (!check.waitForConnected(kCheckTimeoutMs))
            return {ProbeStatus::unreachable, shortenedDetail(check.errorString()), {}};
        check.abort();
    }
    const CurlFunctions *lib = curlFunctions();
    if (!lib)
        return {ProbeStatus::noListing, QStringLiteral("libcurl"), {}};
    CURL *curl = lib->easyInit();
    if (!curl)
        return {ProbeStatus::noListing, std::nullopt, {}};
    // The folder is filled in last, so a "%20" in it is not taken for a placeholder by a later
    // arg().
    const QByteArray address = QStringLiteral("ftp://%1:%2%3")
                                   .arg(hostPart(job.place.host))
                                   .arg(job.place.port)
                                   .arg(job.place.folder)
                                   .toUtf8();
    // Passed as options and not within the address, so they need no percent-encoding.
    const QByteArray user = (job.user.isEmpty() ? QStringLiteral("anonymous") : job.user).toUtf8();
    const QByteArray pass = (job.pass.isEmpty() ? QStringLiteral("anonymous@") : job.pass).toUtf8();
    Collected listing;
    char error[CURL_ERROR_SIZE] = {};
    lib->easySetopt(curl, CURLOPT_URL, address.constData());
    lib->easySetopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
    lib->easySetopt(curl, CURLOPT_USERNAME, user.constData());
    lib->easySetopt(curl, CURLOPT_PASSWORD, pass.constData());
    // Replaces libcurl's default LIST by MLSD, whose lines have the fixed form that mlsdFiles()
    // reads.
    lib->easySetopt(curl, CURLOPT_CUSTOMREQUEST, "MLSD");
    // The data connection goes to the host of the control connection, whatever address the PASV
    // reply names.
    lib->easySetopt(curl, CURLOPT_FTP_SKIP_PASV_IP, 1L);
    lib->easySetopt(curl, CURLOPT_CONNECTTIMEOUT, kResponseTimeoutS);
    lib->easySetopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, kResponseTimeoutS);
    // Keeps libcurl from using signals for its timeouts, which does not go with several threads.
    lib->easySetopt(curl, CURLOPT_NOSIGNAL, 1L);
    lib->easySetopt(curl, CURLOPT_NOPROXY, "*");
    // `error` and `listing` are written during the transfer and must outlive easyCleanup().
    lib->easySetopt(curl, CURLOPT_ERRORBUFFER, error);
    lib->easySetopt(curl, CURLOPT_WRITEFUNCTION, &collect);
    lib->easySetopt(curl, CURLOPT_WRITEDATA, &listing);
    const CURLcode code = lib->easyPerform(curl);
    lib->easyCleanup(curl);

    // An FTP listing announces no size.
    if (listing.tooLarge)
        return {ProbeStatus::tooLarge, std::nullopt, {}};
    switch (code) {
    case CURLE_OK:
        return {ProbeStatus::ok, std::nullopt, withinNameMax(mlsdFiles(listing.bytes), false)};
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_LOGIN_DENIED:
    case CURLE_FTP_WEIRD_SERVER_REPLY:
        return {ProbeStatus::authFailed, shortenedDetail(curlMessage(*lib, code, error)), {}};
    case CURLE_REMOTE_ACCESS_DENIED:
        return {ProbeStatus::notFound, QUrl::fromPercentEncoding(job.place.folder.toUtf8()), {}};
    default:
        break;
    }
    return {ProbeStatus::noListing, shortenedDetail(curlMessage(*lib, code, error)), {}};
}

} // namespace

FtpPlace ftpPlace(const LibrarySource &source)
{
    const QUrl url(source.path());
    FtpPlace place;
    place.host = url.host();
    place.port = url.port(21);
    // Stays percent-encoded and always ends in a slash: "/a b" becomes "/a%20b/". Without the
    // slash libcurl would take the last part for a file, and ftpEntryAddress() would join the name
    // to it.
    QString folder = url.path(QUrl::FullyEncoded);
    if (folder.isEmpty())
        folder = QStringLiteral("/");
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    place.folder = folder;
    return place;
}

QString ftpEntryAddress(const LibrarySource &source, const QString &name)
{
    const FtpPlace place = ftpPlace(source);
    QString address = QStringLiteral("ftp://");
    // Encoding keeps separators inside the values from splitting the address: a password "p@ss"
    // becomes "p%40ss".
    if (!source.user().isEmpty())
        address += QString::fromLatin1(QUrl::toPercentEncoding(source.user())) + QLatin1Char(':') +
                   QString::fromLatin1(QUrl::toPercentEncoding(source.pass())) + QLatin1Char('@');
    address += hostPart(place.host);
    if (place.port != 21)
        address += QLatin1Char(':') + QString::number(place.port);
    return address + place.folder + QString::fromLatin1(QUrl::toPercentEncoding(name));
}

QList<ListedFile> mlsdFiles(const QByteArray &listing)
{
    QList<ListedFile> files;
    for (QByteArray line : listing.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        // Only the first blank separates: "type=file;size=1200; Film 1.mkv" gives the facts before
        // it and the name "Film 1.mkv".
        const qsizetype blank = line.indexOf(' ');
        if (blank < 0)
            continue;
        const QString name = QString::fromUtf8(line.mid(blank + 1));
        if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral(".."))
            continue;
        std::optional<qint64> size;
        bool folder = false;
        for (const QByteArray &fact : line.left(blank).split(';')) {
            const qsizetype eq = fact.indexOf('=');
            // The semicolon after the last fact leaves an empty piece, which is passed over here.
            if (eq < 0)
                continue;
            const QByteArray key = fact.left(eq).toLower();
            const QByteArray value = fact.mid(eq + 1).toLower();
            // "cdir" and "pdir" are the listed folder and its parent. An entry without a type
            // counts as a file.
            if (key == "type")
                folder = value == "dir" || value == "cdir" || value == "pdir";
            else if (key == "size") {
                bool ok = false;
                const qint64 n = value.toLongLong(&ok);
                // An unreadable or negative size leaves the size unknown; the file is still
                // listed.
                if (ok && n >= 0)
                    size = n;
            }
        }
        if (!folder)
            files.append(ListedFile{name, size});
    }
    return files;
}

QCoro::Task<SourceListing> listFtpFolder(LibrarySource source)
{
    FtpJob job{ftpPlace(source), source.user(), source.pass()};
    if (job.place.host.isEmpty())
        co_return SourceListing{ProbeStatus::unreachable, std::nullopt, {}};
    if (!safeForCommand(job.user) || !safeForCommand(job.pass))
        co_return SourceListing{ProbeStatus::authFailed, std::nullopt, {}};
    // Decoded first, because an encoded line break such as "%0D%0A" shows only then.
    if (!safeForCommand(QUrl::fromPercentEncoding(job.place.folder.toUtf8())))
        co_return SourceListing{ProbeStatus::notFound, std::nullopt, {}};
    QFuture<SourceListing> listing = QtConcurrent::run(&listBlocking, job);
    co_return co_await listing;
}

} // namespace tolvek
