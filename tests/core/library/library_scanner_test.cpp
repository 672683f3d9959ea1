/*
 * Runs the library scanner against temporary folders and small HTTP and FTP servers, and checks
 * both the entries a scan returns and the verdict a probe gives on a source. A scan filters by the
 * kind of media asked for, while a probe takes no kind and counts videos and pictures together.
 * For HTTP the servers tell the two ways of listing apart by method: a WebDAV PROPFIND, and a GET
 * for an index page. Servers are started before their base address is used to build a source. The
 * parsing helpers are also called directly, where exact limits matter more than the transport.
 */
#include "core/library/http_listing.h"
#include "core/library/library_scanner.h"
#include "core/library/private_library.h"
#include "core/library/source_listing.h"
#include "core/net/http_client.h"
#include "support/ftp_test_server.h"
#include "support/http_test_server.h"
#include "support/log_notes.h"
#include "support/temp_app_root.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tolvek;
using namespace Qt::StringLiterals;

namespace {

// The content matters only for its length, which one test compares with the size reported for the
// entry.
void touch(const QString &path, const QByteArray &bytes = "x")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Puts the folder in front of the name, so one list comparison covers order, names and grouping
// folders at once.
QStringList names(const QList<MediaEntry> &entries)
{
    QStringList out;
    for (const MediaEntry &e : entries)
        out.append(e.folder.isEmpty() ? e.name : e.folder + u'/' + e.name);
    return out;
}

PrivateCategory category(PrivateKind kind, QList<LibrarySource> sources)
{
    return PrivateCategory{u"c"_s, u"Test"_s, kind, false, std::move(sources)};
}

LibrarySource local(const QString &path)
{
    return LibrarySource(u"l"_s, SourceType::local, path);
}

// Without a user and password both sealed values are empty, and the entries then carry no sign-in
// header.
LibrarySource http(const QString &address, const QString &user = {}, const QString &pass = {})
{
    return LibrarySource(u"h"_s, SourceType::http, address, SealedValue(user), SealedValue(pass));
}

TEST(LibraryScanner, ALocalFolderIsWalkedFourLevelsDeepWithoutLinksAndGroupedByFolder)
{
    QTemporaryDir dir;
    const QString root = dir.path() + u"/Serien"_s;
    QString level = root;
    // Six files are laid, from the root down to "s1/s2/s3/s4/s5". "Folge 5" lies five folders
    // below the root and must be missing from the result. The upper-case ending shows that endings
    // are matched without regard to case.
    for (int depth = 0; depth <= 5; ++depth) {
        touch(level + u"/Folge %1.MKV"_s.arg(depth));
        level += u"/s%1"_s.arg(depth + 1);
    }
    touch(root + u"/Titel.jpg"_s);
    touch(root + u"/Andere/b.mp4"_s, "12345");
    touch(root + u"/Andere/notiz.txt"_s);
    // One link points to a file and one to a folder. If links were followed, "b.mp4" would turn up
    // more than once.
    QFile::link(root + u"/Andere/b.mp4"_s, root + u"/verweis.mp4"_s);
    QFile::link(root + u"/Andere"_s, root + u"/Ordnerverweis"_s);

    LibraryScanner scanner;
    const QList<MediaEntry> videos =
        QCoro::waitFor(scanner.scanCategory(category(PrivateKind::video, {local(root + u"/"_s)})))->entries;
    // The order follows the file name alone, not the folder: "b.mp4" comes before "Folge 0.MKV",
    // although one lies in a subfolder and the other in the root.
    EXPECT_EQ(names(videos),
              (QStringList{u"Andere/b.mp4"_s, u"Folge 0.MKV"_s, u"s1/Folge 1.MKV"_s, u"s1/s2/Folge 2.MKV"_s,
                           u"s1/s2/s3/Folge 3.MKV"_s, u"s1/s2/s3/s4/Folge 4.MKV"_s}))
        << "five levels, no links, no other files";
    EXPECT_EQ(videos[0].size, 5);
    EXPECT_EQ(videos[0].file, root + u"/Andere/b.mp4"_s);
    EXPECT_FALSE(videos[0].url);

    const QList<MediaFolder> groups = LibraryScanner::grouped(
        QCoro::waitFor(scanner.scanCategory(category(PrivateKind::series, {local(root)})))->entries);
    QStringList groupNames;
    for (const MediaFolder &g : groups)
        groupNames.append(g.name);
    // Files lying directly in the root form the group "Einzeldateien". It comes last, although by
    // the alphabet it would stand between "Andere" and "s1".
    EXPECT_EQ(groupNames,
              (QStringList{u"Andere"_s, u"s1"_s, u"s1/s2"_s, u"s1/s2/s3"_s, u"s1/s2/s3/s4"_s, u"Einzeldateien"_s}));

    const QList<MediaEntry> pictures =
        QCoro::waitFor(scanner.scanCategory(category(PrivateKind::image, {local(root)})))->entries;
    ASSERT_EQ(names(pictures), QStringList{u"Titel.jpg"_s});
    EXPECT_TRUE(pictures[0].isImage);

    const QString bilder = dir.path() + u"/Bilder"_s;
    touch(bilder + u"/a.png"_s);
    touch(bilder + u"/b.heic"_s);
    // A probe is not tied to a kind, so a folder holding nothing but pictures is still ok, and
    // HEIC counts as a picture.
    const SourceProbe imageOnly = QCoro::waitFor(scanner.probeSource(local(bilder)));
    EXPECT_EQ(imageOnly.status, ProbeStatus::ok);
    EXPECT_EQ(imageOnly.count, 2);
    EXPECT_EQ(QCoro::waitFor(scanner.probeSource(local(dir.path() + u"/fehlt"_s))).status, ProbeStatus::notFound);
    EXPECT_EQ(QCoro::waitFor(scanner.probeSource(LibrarySource(u"s"_s, SourceType::smb, u"smb://nas/x"_s))).status,
              ProbeStatus::unsupported);
}

TEST(LibraryScanner, HttpListingsAndTheirVerdicts)
{
    // Only three of these links are media files directly in this folder: "film.mkv", "a%20b.mp4"
    // and "bild.jpg". The others are a folder, lead to a parent, are absolute, carry a query, or
    // hide a parent step behind percent-encoding. The second link also checks upper-case tags,
    // extra spaces and single quotes.
    const QByteArray index =
        "<html><body><a href=\"film.mkv\">Film</a> <A  HREF='a%20b.mp4'>x</A>"
        "<a href=\"sub/\">sub</a><a href=\"../oben.mkv\">up</a><a href=\"/abs.mkv\">abs</a>"
        "<a href=\"http://other/x.mkv\">o</a><a href=\"x.mkv?dl=1\">q</a>"
        "<a href=\"%2e%2e%2fgeheim.mkv\">p</a><a href=\"%2e%2e/%ff.mkv\">p</a><a href=\"bild.jpg\">b</a>"
        "</body></html>";
    const QByteArray davFolderOnly = "<?xml version=\"1.0\"?><d:multistatus xmlns:d=\"DAV:\"><d:response>"
                                     "<d:href>/dav/leer/</d:href></d:response></d:multistatus>";
    const QByteArray noLinks = "<html><body>Nichts hier</body></html>";

    test::HttpTestServer server;
    ASSERT_TRUE(server.start());
    // Builds a handler that gives one reply to PROPFIND and another to every other method. The
    // inner lambda copies both replies because it outlives this call.
    const auto methods = [](test::HttpTestServer::Reply propfind, test::HttpTestServer::Reply get) {
        return
            [propfind, get](const test::HttpTestServer::Request &r) { return r.method == "PROPFIND" ? propfind : get; };
    };
    // Status 405 tells the scanner that the server has no WebDAV, so the index page fetched by GET
    // has to supply the names.
    server.on("/index/", methods({.status = 405}, {.body = index}));
    server.on("/dav/leer/", methods({.status = 207, .body = davFolderOnly}, {.body = noLinks}));
    const QByteArray plainIndex = "<html><a href=\"Urlaub.mkv\">Urlaub.mkv</a><a href=\"sub/\">sub/</a></html>";
    // This server ignores the method and sends its index page with status 200 even for PROPFIND,
    // where a WebDAV server would answer 207.
    server.on("/wiege/", methods({.body = plainIndex}, {.body = plainIndex}));
    server.on("/kaputt/", methods({.status = 500}, {.status = 500}));
    server.on("/ohne/", methods({.status = 405}, {.body = noLinks}));
    server.on("/zu/", methods({.status = 401}, {.status = 401}));
    server.on("/gross/", methods({.status = 405}, {.body = QByteArray(5 * 1024 * 1024, 'a')}));
    const QString base = server.baseUrl();

    LibraryScanner scanner;
    // The address has no slash at its end, yet the links must resolve below "/index/" and not
    // beside it.
    const QList<MediaEntry> links =
        QCoro::waitFor(scanner.scanCategory(category(PrivateKind::video, {http(base + u"/index"_s)})))->entries;
    ASSERT_EQ(names(links), (QStringList{u"a b.mp4"_s, u"film.mkv"_s})) << "no folders, parents, absolute addresses";
    // The name is shown decoded, while the address keeps the encoding from the page.
    EXPECT_EQ(links[0].url, base + u"/index/a%20b.mp4"_s);
    EXPECT_TRUE(links[0].headers.isEmpty());

    const QList<MediaEntry> likeGet = QCoro::waitFor(scanner.scanSource(http(base + u"/wiege/"_s), PrivateKind::video));
    ASSERT_EQ(names(likeGet), (QStringList{u"Urlaub.mkv"_s})) << "a PROPFIND answered like a GET: the WebDAV rule";
    EXPECT_EQ(likeGet[0].url, base + u"/wiege/Urlaub.mkv"_s);

    struct Case
    {
        const char *path;
        ProbeStatus status;
        std::optional<QString> detail;
    };
    // A page without links is no listing, so "/ohne/" gives noListing. "/dav/leer/" gives noMedia,
    // because its PROPFIND answer was a valid listing that names only the folder itself; the
    // detail "HTTP 200" comes from the GET. A detail is expected only where a status explains the
    // verdict.
    const Case cases[] = {
        {"/index/", ProbeStatus::ok, std::nullopt},
        {"/dav/leer/", ProbeStatus::noMedia, u"HTTP 200"_s},
        {"/kaputt/", ProbeStatus::noListing, u"HTTP-Status 500"_s},
        {"/ohne/", ProbeStatus::noListing, u"HTTP 200"_s},
        {"/zu/", ProbeStatus::authFailed, u"HTTP 401"_s},
        {"/gross/", ProbeStatus::tooLarge, std::nullopt},
    };
    for (const Case &c : cases) {
        const SourceProbe probe = QCoro::waitFor(scanner.probeSource(http(base + QString::fromLatin1(c.path))));
        EXPECT_EQ(probe.status, c.status) << c.path;
        EXPECT_EQ(probe.detail, c.detail) << c.path;
    }
    // The scan for videos found two files here; the probe also counts "bild.jpg" and so arrives at
    // three.
    EXPECT_EQ(QCoro::waitFor(scanner.probeSource(http(base + u"/index/"_s))).count, 3);
    EXPECT_TRUE(QCoro::waitFor(scanner.scanSource(http(base + u"/dav/leer/"_s), PrivateKind::video)).isEmpty());

    const SourceProbe nobody =
        QCoro::waitFor(scanner.probeSource(http(u"http://127.0.0.1:%1/x/"_s.arg(test::HttpTestServer::closedPort()))));
    EXPECT_EQ(nobody.status, ProbeStatus::unreachable);
    // The wording of the detail is left open and only its presence is checked.
    EXPECT_TRUE(nobody.detail);
}

// A scan's order: by name ignoring case, names equal but for case in the order of their sources and listings.
TEST(LibraryScanner, EntriesAreSortedByNameIgnoringCaseAndStablyAcrossSources)
{
    // The hrefs lie under "/x/", not under the folder that was asked for. Only their last part is
    // used as the name, and the entry's address is built from the source's own address.
    const auto dav = [](std::initializer_list<const char *> hrefs) {
        QByteArray body = "<d:multistatus xmlns:d=\"DAV:\">";
        for (const char *href : hrefs)
            body += QByteArray("<d:response><d:href>/x/") + href + "</d:href></d:response>";
        return test::HttpTestServer::Reply{.status = 207, .body = body};
    };
    test::HttpTestServer server;
    ASSERT_TRUE(server.start());
    // The encoded name is "Ärger.mkv". It is expected after "Zebra.mkv", so names are compared by
    // character code and not by the rules of a language.
    server.on("/eins/", dav({"b.mkv", "Zebra.mkv", "B.mkv", "%C3%84rger.mkv", "a%20b.mkv"}));
    server.on("/zwei/", dav({"b.MKV", "apfel.mp4", "A%20B.mkv"}));

    LibraryScanner scanner;
    const std::optional<CategoryScan> scan = QCoro::waitFor(scanner.scanCategory(
        category(PrivateKind::video, {http(server.baseUrl() + u"/eins/"_s), http(server.baseUrl() + u"/zwei/"_s)})));
    ASSERT_TRUE(scan);
    // Ties keep their order: "b.mkv" and "B.mkv" stand as the first listing had them, followed by
    // "b.MKV" from the second source.
    EXPECT_EQ(names(scan->entries), (QStringList{u"a b.mkv"_s, u"A B.mkv"_s, u"apfel.mp4"_s, u"b.mkv"_s, u"B.mkv"_s,
                                                 u"b.MKV"_s, u"Zebra.mkv"_s, u"Ärger.mkv"_s}));
    // Names that differ only in case look alike in the list, so the address shows that the second
    // one really came from the second source.
    EXPECT_EQ(scan->entries[1].url, server.baseUrl() + u"/zwei/A%20B.mkv"_s);
}

TEST(LibraryScanner, AnHttpSignInTravelsOnlyToItsOwnOrigin)
{
    test::HttpTestServer other;
    ASSERT_TRUE(other.start());
    other.on("/fremd/", test::HttpTestServer::Reply{.body = "<a href=\"f.mkv\">f.mkv</a>"});
    test::HttpTestServer server;
    ASSERT_TRUE(server.start());
    server.on("/nas/", test::HttpTestServer::Reply{.body = "<a href=\"film.mkv\">film.mkv</a>"});
    // The target runs on another port, which makes it another origin even though the host is the
    // same.
    server.on("/weg/", test::HttpTestServer::Reply{
                           .status = 302, .headers = {{"Location", (other.baseUrl() + u"/fremd/"_s).toUtf8()}}});

    LibraryScanner scanner;
    const QList<MediaEntry> entries = QCoro::waitFor(
        scanner.scanSource(http(server.baseUrl() + u"/nas"_s, u"anna"_s, u"gehëim"_s), PrivateKind::video));
    ASSERT_EQ(entries.size(), 1);
    // The password has a letter outside ASCII, so the expected header fixes that user and password
    // are encoded as UTF-8 before Base64.
    const QString basic = u"Basic "_s + QString::fromLatin1(u"anna:gehëim"_s.toUtf8().toBase64());
    EXPECT_EQ(entries[0].headers.value(u"Authorization"_s), basic);
    ASSERT_FALSE(server.requests().isEmpty());
    EXPECT_EQ(server.requests().first().headers.value("authorization"), basic.toUtf8());
    // Depth 1 asks WebDAV for the folder and its direct children only, not for the whole tree.
    EXPECT_EQ(server.requests().first().headers.value("depth"), "1");

    (void)QCoro::waitFor(scanner.probeSource(http(server.baseUrl() + u"/weg/"_s, u"anna"_s, u"geheim"_s)));
    EXPECT_TRUE(other.requests().isEmpty()) << "the password never reaches another port";
}

TEST(LibraryScanner, FtpFoldersAreListedAnonymouslyOrSignedIn)
{
    test::FtpTestServer server;
    ASSERT_TRUE(server.start());
    // Each line holds facts separated by semicolons, then a space and the name. The entry of type
    // "cdir" is the listed folder itself, and neither it nor the subfolder may appear as a file.
    // The last line has no size, which is allowed.
    server.folder("/filme", {"type=file;size=1000; Der Film.mkv", "type=dir; Unterordner", "type=cdir; .",
                             "type=file;size=7; bild.jpg", "type=file; notiz.txt"});
    LibraryScanner scanner;
    const QString base = server.baseUrl();
    const LibrarySource anonymous(u"f"_s, SourceType::ftp, base + u"/filme"_s);
    const QList<MediaEntry> entries = QCoro::waitFor(scanner.scanSource(anonymous, PrivateKind::video));
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].name, u"Der Film.mkv"_s);
    EXPECT_EQ(entries[0].size, 1000);
    EXPECT_EQ(entries[0].url, base + u"/filme/Der%20Film.mkv"_s) << "no user information, the port kept";
    EXPECT_TRUE(server.commands().contains("USER anonymous"));
    EXPECT_TRUE(server.commands().contains("PASS anonymous@"));

    const SourceProbe probe = QCoro::waitFor(scanner.probeSource(anonymous));
    EXPECT_EQ(probe.status, ProbeStatus::ok);
    // The video and the picture count; the text file does not.
    EXPECT_EQ(probe.count, 2);

    const SourceProbe missing =
        QCoro::waitFor(scanner.probeSource(LibrarySource(u"f"_s, SourceType::ftp, base + u"/gibtsnicht"_s)));
    EXPECT_EQ(missing.status, ProbeStatus::notFound);
    // The detail names the folder that was looked for, with a slash at its end.
    EXPECT_EQ(missing.detail, u"/gibtsnicht/"_s);

    server.acceptOnly("anna", "p@ss:wort");
    const LibrarySource signedIn(u"f"_s, SourceType::ftp, base + u"/filme"_s, SealedValue(u"anna"_s),
                                 SealedValue(u"p@ss:wort"_s));
    const QList<MediaEntry> own = QCoro::waitFor(scanner.scanSource(signedIn, PrivateKind::image));
    ASSERT_EQ(own.size(), 1);
    EXPECT_EQ(own[0].url, u"ftp://anna:p%40ss%3Awort@"_s + base.mid(6) + u"/filme/bild.jpg"_s);
    const LibrarySource wrong(u"f"_s, SourceType::ftp, base + u"/filme"_s, SealedValue(u"anna"_s),
                              SealedValue(u"falsch"_s));
    EXPECT_EQ(QCoro::waitFor(scanner.probeSource(wrong)).status, ProbeStatus::authFailed);
    // FTP commands end at a line break, so the rest of this user name would be read as a command
    // of its own. The source is expected to end as a failed sign-in.
    const LibrarySource injected(u"f"_s, SourceType::ftp, base + u"/filme"_s, SealedValue(u"anna\r\nDELE x"_s));
    EXPECT_EQ(QCoro::waitFor(scanner.probeSource(injected)).status, ProbeStatus::authFailed);
    EXPECT_FALSE(server.commands().contains("DELE x")) << "a line break in the user name never reaches the server";
}

TEST(LibraryScanner, AListingOverTheCapIsTooLargeWithItsSizeAndNeverAnEmptyFolder)
{
    // 4,300,800 bytes, a little more than 4 MiB.
    const qint64 ueber = 4'200 * 1024;
    // One complete entry at the start of a document that is not closed. A reader that used the
    // part it had received before the cap would return "Film.mkv", while the test expects no
    // entries.
    const QByteArray dav = "<d:multistatus xmlns:d=\"DAV:\"><d:response><d:href>/x/Film.mkv</d:href></d:response>";
    // Padded with spaces to exactly the size above, so the size reported by the probe can be
    // compared with the same number.
    const QByteArray davUeber = dav + QByteArray(ueber - dav.size(), ' ');
    test::HttpTestServer server;
    ASSERT_TRUE(server.start());
    server.on("/dav/", [&](const test::HttpTestServer::Request &r) {
        return r.method == "PROPFIND" ? test::HttpTestServer::Reply{.status = 207, .body = davUeber}
                                      : test::HttpTestServer::Reply{.status = 404};
    });
    server.on("/index/", [&](const test::HttpTestServer::Request &r) {
        return r.method == "PROPFIND" ? test::HttpTestServer::Reply{.status = 405}
                                      : test::HttpTestServer::Reply{.body = QByteArray(ueber, '<')};
    });
    // Without a length: a WebDAV listing that never ends, an index page that ends when the server closes.
    server.on("/dav-endlos/", [&](const test::HttpTestServer::Request &r) {
        if (r.method != "PROPFIND")
            return test::HttpTestServer::Reply{.status = 404};
        // The lambda is mutable because it remembers whether the first piece has been sent: that
        // piece opens with the valid entry, and all later ones are 64 KiB of spaces.
        return test::HttpTestServer::Reply{.status = 207, .endless = [dav, erstes = true]() mutable {
                                               const QByteArray stueck = erstes ? dav : QByteArray();
                                               erstes = false;
                                               return stueck + QByteArray(64 * 1024, ' ');
                                           }};
    });
    server.on("/index-ohne-laenge/", [&](const test::HttpTestServer::Request &r) {
        if (r.method == "PROPFIND")
            return test::HttpTestServer::Reply{.status = 405};
        return test::HttpTestServer::Reply{.closeAfterBytes = ueber,
                                           .endless = [] { return QByteArray(64 * 1024, '<'); }};
    });
    // An FTP listing announces no size.
    test::FtpTestServer ftp;
    ASSERT_TRUE(ftp.start());
    QList<QByteArray> zeilen;
    // Each line is 83 to 87 bytes long, depending on the digits of the number, so the 60,000 lines
    // come to about 5.2 million bytes.
    for (int i = 0; i < 60'000; ++i)
        zeilen.append("type=file;size=1; " + QByteArray(60, 'x') + QByteArray::number(i) + ".mkv");
    ftp.folder("/viel", zeilen);

    struct Case
    {
        LibrarySource source;
        // The size is known only where the server announces a length beforehand; for the endless
        // replies and for FTP it stays empty.
        std::optional<qint64> bytes;
    };
    const Case cases[] = {
        {http(server.baseUrl() + u"/dav/"_s), ueber},
        {http(server.baseUrl() + u"/index/"_s), ueber},
        {http(server.baseUrl() + u"/dav-endlos/"_s), std::nullopt},
        {http(server.baseUrl() + u"/index-ohne-laenge/"_s), std::nullopt},
        {LibrarySource(u"f"_s, SourceType::ftp, ftp.baseUrl() + u"/viel"_s), std::nullopt},
    };
    LibraryScanner scanner;
    for (const Case &c : cases) {
        const std::string wo = c.source.path().toStdString();
        const SourceProbe probe = QCoro::waitFor(scanner.probeSource(c.source));
        EXPECT_EQ(probe.status, ProbeStatus::tooLarge) << wo;
        EXPECT_EQ(probe.listingBytes, c.bytes) << wo;
        // The same source goes through a whole category scan. It must succeed with an empty list
        // and carry the reason in a separate field, with the same size as the probe.
        const std::optional<CategoryScan> scan =
            QCoro::waitFor(scanner.scanCategory(category(PrivateKind::video, {c.source})));
        ASSERT_TRUE(scan) << wo;
        EXPECT_TRUE(scan->entries.isEmpty()) << wo;
        ASSERT_TRUE(scan->tooLarge) << wo << ": an empty list alone would read as an empty folder";
        EXPECT_EQ(scan->tooLarge->listingBytes, c.bytes) << wo;
    }
}

TEST(LibraryScanner, NamesLongerThanAnyFileSystemAllowsAreSkippedAndLogged)
{
    test::TempAppRoot root;
    test::LogNotes notes;
    // The ending takes four bytes, so 251 letters reach exactly the longest name still accepted,
    // and one letter more is skipped.
    const QString grenze = QString(251, u'a') + u".mkv"_s;                               // 255 bytes
    const QString ueber = QString(252, u'a') + u".mkv"_s;                                // 256 bytes
    const QString kodiert = QString(251, u'b').toUtf8().toPercentEncoding() + u".mkv"_s; // 255 once decoded
    // 3,000,004 characters with the ending. The log gives only the length, so the note stays short
    // however long the name is.
    const QString riesig = QString(3'000'000, u'c') + u".mkv"_s;
    QByteArray dav = "<d:multistatus xmlns:d=\"DAV:\">";
    for (const QString &name : {u"kurz.mkv"_s, grenze, ueber, kodiert, riesig})
        dav += "<d:response><d:href>/dav/" + name.toUtf8() + "</d:href></d:response>";
    test::HttpTestServer server;
    ASSERT_TRUE(server.start());
    server.on("/dav/", test::HttpTestServer::Reply{.status = 207, .body = dav});
    test::FtpTestServer ftp;
    ASSERT_TRUE(ftp.start());
    // 128 two-byte letters: 128 characters, but 260 bytes.
    ftp.folder("/f", {"type=file;size=1; " + QString(128, u'ä').toUtf8() + ".mkv", "type=file;size=1; kurz.mkv"});

    LibraryScanner scanner;
    const QList<MediaEntry> dateien =
        QCoro::waitFor(scanner.scanSource(http(server.baseUrl() + u"/dav"_s), PrivateKind::video));
    // Scanning a single source keeps the order of its listing, hence "kurz" before the names made
    // of "a"; only the category scan sorts.
    EXPECT_EQ(names(dateien), (QStringList{u"kurz.mkv"_s, grenze, QString(251, u'b') + u".mkv"_s}));
    const QList<MediaEntry> ftpDateien = QCoro::waitFor(
        scanner.scanSource(LibrarySource(u"f"_s, SourceType::ftp, ftp.baseUrl() + u"/f"_s), PrivateKind::video));
    EXPECT_EQ(names(ftpDateien), QStringList{u"kurz.mkv"_s});
    // One line for each listing, with the number of skipped names and the length of the longest,
    // instead of one line for each name.
    EXPECT_EQ(
        notes.lines(),
        (QStringList{u"Bibliothek: 2 Namen laenger als 255 Bytes uebergangen (der laengste mit 3000004 Zeichen)"_s,
                     u"Bibliothek: 1 Namen laenger als 255 Bytes uebergangen (der laengste mit 132 Zeichen)"_s}));
}

TEST(LibraryScanner, CharacterReferencesInListedNamesAreDecoded)
{
    // The first response is the folder itself and gives no entry. The others use a named
    // reference, a decimal and a hexadecimal one, a question mark written as a number, and an
    // unknown name that has to stay as it is.
    const QByteArray dav = "<?xml version=\"1.0\"?><d:multistatus xmlns:d=\"DAV:\">"
                           "<d:response><d:href>/dav/</d:href></d:response>"
                           "<d:response><d:href>/dav/Tom%20&amp;%20Jerry.mkv</d:href></d:response>"
                           "<d:response><d:href>/dav/Akte&#32;&#x58;.mkv</d:href></d:response>"
                           "<d:response><d:href>/dav/Frage&#63;.mkv</d:href></d:response>"
                           "<d:response><d:href>/dav/a&unbekannt;b.mkv</d:href></d:response></d:multistatus>";
    test::HttpTestServer server;
    ASSERT_TRUE(server.start());
    server.on("/dav/", test::HttpTestServer::Reply{.status = 207, .body = dav});
    server.on("/index/", [](const test::HttpTestServer::Request &r) {
        return r.method == "PROPFIND" ? test::HttpTestServer::Reply{.status = 405}
                                      : test::HttpTestServer::Reply{.body = "<a href=\"Dick&amp;Doof.mkv\">x</a>"};
    });
    const QString base = server.baseUrl();

    LibraryScanner scanner;
    const QList<MediaEntry> dateien = QCoro::waitFor(scanner.scanSource(http(base + u"/dav"_s), PrivateKind::video));
    ASSERT_EQ(names(dateien),
              (QStringList{u"Tom & Jerry.mkv"_s, u"Akte X.mkv"_s, u"Frage?.mkv"_s, u"a&unbekannt;b.mkv"_s}));
    EXPECT_EQ(dateien[0].url, base + u"/dav/Tom%20&%20Jerry.mkv"_s);
    // The address is parsed again to check it: if the question mark stood there unencoded, the
    // path would end at "Frage" and the rest would become a query.
    EXPECT_EQ(QUrl(*dateien[2].url).path(QUrl::FullyDecoded), u"/dav/Frage?.mkv"_s)
        << "a decoded \"?\" starts no query";

    const QList<MediaEntry> links = QCoro::waitFor(scanner.scanSource(http(base + u"/index/"_s), PrivateKind::video));
    ASSERT_EQ(names(links), QStringList{u"Dick&Doof.mkv"_s});
    EXPECT_EQ(links[0].url, base + u"/index/Dick&Doof.mkv"_s);
}

// A server on a Latin-1 system lists its names in Latin-1, percent-encoded or raw: they show as they were meant, and
// the address keeps what was listed. A name that is UTF-8 with a fault shows as listed.
TEST(LibraryScanner, NamesInLatin1ShowAsTheyWereMeant)
{
    // The bytes E9 and FC on their own are not valid UTF-8, so the first name is read as Latin-1.
    // The second mixes a valid UTF-8 letter, C3 BC, with a lone E9. That fits neither case, so it
    // is shown in its encoded form.
    const QByteArray dav = "<d:multistatus xmlns:d=\"DAV:\"><d:response><d:href>/dav/Caf%E9%20M%FCnchen.mkv</d:href>"
                           "</d:response><d:response><d:href>/dav/%C3%BC%E9.mkv</d:href></d:response></d:multistatus>";
    test::HttpTestServer server;
    ASSERT_TRUE(server.start());
    server.on("/dav/", test::HttpTestServer::Reply{.status = 207, .body = dav});
    server.on("/index/", [](const test::HttpTestServer::Request &r) {
        // The literal is split after "\xDF" because a hex escape takes in every hex digit that
        // follows, and the "e" of the name would be read as one.
        return r.method == "PROPFIND" ? test::HttpTestServer::Reply{.status = 405}
                                      : test::HttpTestServer::Reply{.body = "<a href=\"Gr\xF6\xDF"
                                                                            "e.mkv\">x</a>"};
    });
    const QString base = server.baseUrl();

    LibraryScanner scanner;
    const QList<MediaEntry> dateien = QCoro::waitFor(scanner.scanSource(http(base + u"/dav/"_s), PrivateKind::video));
    ASSERT_EQ(names(dateien), (QStringList{u"Café München.mkv"_s, u"%C3%BC%E9.mkv"_s}));
    // The address keeps the Latin-1 bytes as listed, since the server knows the file only under
    // them; converting them to UTF-8 would name another file.
    EXPECT_EQ(dateien[0].url, base + u"/dav/Caf%E9%20M%FCnchen.mkv"_s);
    const QList<MediaEntry> links = QCoro::waitFor(scanner.scanSource(http(base + u"/index/"_s), PrivateKind::video));
    EXPECT_EQ(names(links), QStringList{u"Größe.mkv"_s});
}

TEST(LibraryScanner, OnlyWholeShortCharacterReferencesAreDecoded)
{
    // Names of references are matched with regard to case, so "&Amp;" stays. The length is limited
    // too: "&#00000065;" with eight digits becomes "A", while nine digits are left alone. An "&"
    // that starts no reference is copied and the search goes on right behind it, which is why
    // "&&amp;&" becomes "&&&".
    const struct
    {
        QString text;
        QString decoded;
    } cases[] = {
        {u"Tom &amp; Jerry"_s, u"Tom & Jerry"_s},
        {u"&lt;&gt;&quot;&apos;"_s, u"<>\"'"_s},
        {u"&#65;&#x42;&#X43;"_s, u"ABC"_s},
        {u"&#x10FFFF;|&#00000065;"_s, QString::fromUcs4(U"\U0010FFFF|A")},
        // Unknown, empty, out of range, surrogate and zero references stand as they are.
        {u"a&unbekannt;b &; &#x110000; &#xD800; &#0; &#x; &Amp;"_s,
         u"a&unbekannt;b &; &#x110000; &#xD800; &#0; &#x; &Amp;"_s},
        // A semicolon too far behind its "&" ends no reference.
        {u"&#000000065; &amp          ;"_s, u"&#000000065; &amp          ;"_s},
        // Cut off, or an "&" at the end.
        {u"Dick&amp"_s, u"Dick&amp"_s},
        {u"&#x4"_s, u"&#x4"_s},
        {u"Dick&"_s, u"Dick&"_s},
        {u"&&amp;&"_s, u"&&&"_s},
        {u"&&&&&&&&&&&&;"_s, u"&&&&&&&&&&&&;"_s},
    };
    for (const auto &[text, decoded] : cases)
        EXPECT_EQ(xmlEntitiesDecoded(text), decoded) << text.toStdString();
}

TEST(LibraryScanner, AHostileListingIsParsedInLinearTime)
{
    // Unclosed tags that the listing patterns would scan to the end of the page from each of their starts.
    const qsizetype groesse = 512 * 1024;
    QString offeneTags, offeneLinks;
    // About 87,000 openings without a closing bracket. Searching from each of them to the end of
    // the text would take some 23 billion steps, so the work would grow with the square of the
    // size.
    while (offeneTags.size() < groesse)
        offeneTags += u"<href "_s;
    while (offeneLinks.size() < groesse)
        offeneLinks += u"<a href=x "_s;
    QElapsedTimer uhr;
    uhr.start();
    EXPECT_TRUE(webdavNames(offeneTags).isEmpty());
    EXPECT_TRUE(indexLinks(offeneLinks).isEmpty());
    // A complete link after all the unclosed ones must still be found, so the parser may not save
    // time by giving up on such a page.
    EXPECT_TRUE(indexLinks(offeneLinks + u"<a href=\"ende.mkv\">"_s) == QStringList{u"ende.mkv"_s});
    // Only catches the patterns that took minutes here, on a machine however busy; the figure is the benchmark's.
    EXPECT_LT(uhr.elapsed(), 60'000);
}

TEST(LibraryScanner, AListingThatTricklesEndsAtItsDeadline)
{
    test::HttpTestServer server;
    ASSERT_TRUE(server.start());
    // The whole listing would take 100 s; the deadline is 300 ms, and the bound below only catches one that does not
    // hold, however busy the machine.
    server.on("/langsam/", test::HttpTestServer::Reply{.body = QByteArray(1000, '<'), .trickleMs = 100});
    // The folder listing is called directly here because it takes the deadline in milliseconds as
    // an argument, so the test can use a short one.
    HttpClient client(HttpClient::Optionen{});
    QElapsedTimer uhr;
    uhr.start();
    const SourceListing listing = QCoro::waitFor(listHttpFolder(client, http(server.baseUrl() + u"/langsam"_s), 300));
    // A listing cut off by the deadline counts as unreachable, although the server had accepted
    // the request and begun to answer.
    EXPECT_EQ(listing.status, ProbeStatus::unreachable);
    EXPECT_LT(uhr.elapsed(), 30'000) << "the server would keep each request alive for 100 seconds";
}

TEST(LibraryScanner, DetailsAreShortenedAndServerNamesChecked)
{
    // Runs of spaces, tabs and line breaks become one space, and both ends are trimmed. Text with
    // nothing left gives no detail at all instead of an empty one.
    EXPECT_EQ(shortenedDetail(u"  a \n\t b  "_s), u"a b"_s);
    EXPECT_EQ(shortenedDetail(u"   "_s), std::nullopt);
    EXPECT_EQ(shortenedDetail(QString(120, u'x')), QString(120, u'x'));
    // 120 characters still pass unchanged. With one more, the text is cut to its first 117 and an
    // ellipsis is added, so the result has 118 characters.
    EXPECT_EQ(shortenedDetail(QString(121, u'x')), QString(117, u'x') + u"…"_s);
    // Rejected are a parent step at the start or further inside, an absolute path, a full address
    // and a control character.
    for (const QString &bad :
         {u"../a.mkv"_s, u"a/../../b.mkv"_s, u"/etc/x.mkv"_s, u"http://h/x.mkv"_s, u"a\u0001.mkv"_s})
        EXPECT_FALSE(isSafeServerName(bad)) << bad.toStdString();
    // Subfolders and spaces are allowed, so a relative path of several parts passes.
    EXPECT_TRUE(isSafeServerName(u"Filme 2024/a.mkv"_s));
}

} // namespace
