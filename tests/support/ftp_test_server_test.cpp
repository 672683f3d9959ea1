/*
 * Exercises a scripted FTP server with libcurl as the client, checking both the listing that
 * arrives and the commands curl sent for it. The transfer blocks, so it runs in a worker while the
 * test thread keeps its event loop turning for the server. The listing tests start the server and
 * script its folders before they connect. The last two tests need no transfer: they check path
 * resolution and the refusal of a non-loopback address.
 */
#include "support/ftp_test_server.h"

#include <QTest>
#include <QtConcurrent/QtConcurrentRun>
#include <curl/curl.h>
#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using testing::ElementsAre;
using tolvek::test::FtpTestServer;

namespace {

struct Listing
{
    CURLcode result = CURLE_OK;
    QByteArray text;
};

// curl may deliver the listing in several pieces, so each is appended. Returning any other number
// than the bytes received would make curl abort with a write error.
size_t collect(char *data, size_t size, size_t count, void *text)
{
    static_cast<QByteArray *>(text)->append(data, qsizetype(size * count));
    return size * count;
}

// Lists `url` by MLSD as the library's FTP listing does, in a worker while the server answers on this thread.
Listing listByMlsd(const QString &url, bool extendedPassive = true, const char *user = nullptr,
                   const char *password = nullptr)
{
    // The URL is copied into the worker as a std::string, but `user` and `password` are bare
    // pointers and must outlive the transfer, as string literals do.
    const QFuture<Listing> done = QtConcurrent::run([url = url.toStdString(), extendedPassive, user, password] {
        Listing listing;
        CURL *curl = curl_easy_init();
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        // An empty proxy string also overrides proxy variables in the environment, which could
        // otherwise divert the loopback connection.
        curl_easy_setopt(curl, CURLOPT_PROXY, "");
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "MLSD");
        // With 0 curl skips EPSV and asks for the data connection with PASV.
        curl_easy_setopt(curl, CURLOPT_FTP_USE_EPSV, extendedPassive ? 1L : 0L);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
        if (user) {
            curl_easy_setopt(curl, CURLOPT_USERNAME, user);
            curl_easy_setopt(curl, CURLOPT_PASSWORD, password);
        }
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &listing.text);
        listing.result = curl_easy_perform(curl);
        curl_easy_cleanup(curl);
        return listing;
    });
    // curl gives up after 10 s itself.
    return QTest::qWaitFor([&done] { return done.isFinished(); }, 20'000) ? done.result()
                                                                          : Listing{CURLE_OPERATION_TIMEDOUT, {}};
}

// The listing's lines; curl gives an ASCII listing with the line ends of this system.
QStringList lines(const Listing &listing)
{
    return QString::fromUtf8(listing.text).remove(u'\r').split(u'\n', Qt::SkipEmptyParts);
}

TEST(FtpTestServer, ListsAFolderOverExtendedPassiveModeAndLogsEveryCommand)
{
    FtpTestServer server;
    ASSERT_TRUE(server.start());
    server.folder("/filme", {"type=cdir;modify=20261201120000; .", "type=file;size=1000; Film eins.mkv",
                             "type=file;size=2000; bild.jpg"});

    const Listing listing = listByMlsd(server.baseUrl() + "/filme/");

    EXPECT_EQ(listing.result, CURLE_OK) << curl_easy_strerror(listing.result);
    EXPECT_THAT(lines(listing), ElementsAre("type=cdir;modify=20261201120000; .", "type=file;size=1000; Film eins.mkv",
                                            "type=file;size=2000; bild.jpg"));
    // curl enters the folder and opens the data connection before it sends MLSD. Joining and
    // splitting at '|' turns the byte arrays into strings for the matcher.
    EXPECT_THAT(
        QString::fromUtf8(server.commands().join('|')).split(u'|'),
        ElementsAre("USER anonymous", "PASS ftp@example.com", "PWD", "CWD filme", "EPSV", "TYPE A", "MLSD", "QUIT"));
}

TEST(FtpTestServer, OffersPassiveModeSignsInOnlyTheScriptedUserAndRefusesMissingFolders)
{
    FtpTestServer server;
    ASSERT_TRUE(server.start());
    server.acceptOnly("anna", "geheim");
    server.folder("/medien/serien", {"type=file;size=5; folge.mp4"});

    const Listing passive = listByMlsd(server.baseUrl() + "/medien/serien/", false, "anna", "geheim");
    EXPECT_EQ(passive.result, CURLE_OK) << curl_easy_strerror(passive.result);
    EXPECT_THAT(lines(passive), ElementsAre("type=file;size=5; folge.mp4"));
    EXPECT_TRUE(server.commands().contains("PASV"));

    EXPECT_EQ(listByMlsd(server.baseUrl() + "/medien/serien/", true, "anna", "falsch").result, CURLE_LOGIN_DENIED);
    EXPECT_EQ(listByMlsd(server.baseUrl() + "/medien/filme/", true, "anna", "geheim").result,
              CURLE_REMOTE_ACCESS_DENIED);
    // The cut at the last "CWD medien" leaves only the third transfer: the parent of a scripted
    // folder can be entered, "filme" is refused, and curl quits without asking for a data
    // connection.
    EXPECT_EQ(server.commands().mid(server.commands().lastIndexOf("CWD medien")),
              (QList<QByteArray>{"CWD medien", "CWD filme", "QUIT"}));
}

TEST(FtpTestServer, ResolvesFoldersAsAServerDoes)
{
    EXPECT_EQ(FtpTestServer::resolve("/", "filme"), "/filme");
    // From "/filme", ".." leads to "/", "serien" is entered, "." changes nothing and the trailing
    // slash is dropped.
    EXPECT_EQ(FtpTestServer::resolve("/filme", "../serien/./neu/"), "/serien/neu");
    EXPECT_EQ(FtpTestServer::resolve("/filme", "/"), "/");
    EXPECT_EQ(FtpTestServer::resolve("/", ".."), "/");
}

TEST(FtpTestServer, RefusesToListenOutsideLoopback)
{
    FtpTestServer server;
    // Passes only on exactly one failure with this text, so start() must report it and also return
    // false.
    EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(server.start(QHostAddress(QStringLiteral("10.0.0.1")))), "loopback only");
}

} // namespace
