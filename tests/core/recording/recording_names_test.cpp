/*
 * Pins down how recordings are named: a safe file name from a title, an extension from an address,
 * a free target path and the key used in the index. Most checks compare plain strings from small
 * tables; only the search for a free target needs files on disk.
 */
#include "core/recording/recording_names.h"
#include "support/temp_app_root.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace tolvek;
using namespace Qt::StringLiterals;

namespace {

TEST(RecordingNames, SafeNamesKeepNoPathOrControlCharacterAndStopAtTwoHundredBytes)
{
    struct Fall
    {
        QString title;
        QString name;
    };
    // The limit counts bytes, not characters: at two bytes per letter, 100 of the 150 fit into
    // 200.
    const QString umlaute = QString(150, QChar(0xe4)); // 300 bytes in UTF-8
    // Forbidden characters become "_", runs of white space shrink to one space, and dots at the
    // ends go. "../../etc/passwd" thus turns into ".._.._etc_passwd" and then "_.._etc_passwd";
    // "..." has nothing left and takes the fallback.
    const QList<Fall> faelle = {
        {u"Tatort: Wer war's? / Teil 1|2 *neu* <x> \"y\" a\\b"_s, u"Tatort_ Wer war's_ _ Teil 1_2 _neu_ _x_ _y_ a_b"_s},
        {u"  Die   Nachrichten \t\n heute  "_s, u"Die Nachrichten heute"_s},
        {u"Bell\u0007ton"_s, u"Bell_ton"_s},
        {u"..."_s, u"Aufnahme"_s},
        {u""_s, u"Aufnahme"_s},
        {u" ..versteckt. "_s, u"versteckt"_s},
        {u"../../etc/passwd"_s, u"_.._etc_passwd"_s},
        {umlaute, QString(100, QChar(0xe4))},
    };
    for (const Fall &fall : faelle)
        EXPECT_EQ(sichererName(fall.title, u"Aufnahme"_s), fall.name) << fall.title.toStdString();
    EXPECT_EQ(sichererName(u"."_s, u"Download"_s), u"Download"_s);
}

TEST(RecordingNames, AnExtensionIsOneToFourLettersOrDigitsOfTheLastSegmentElseMp4)
{
    // The query is no part of the name, and a dot in a folder such as ".a" does not count. "abcde"
    // is too long and "m-v" has a hyphen, so both give way to mp4.
    const QList<std::pair<QString, QString>> adressen = {
        {u"http://127.0.0.1/movie/u/p/17.mkv"_s, u"mkv"_s},
        {u"http://127.0.0.1/movie/u/p/17.MP4?token=a.b"_s, u"mp4"_s},
        {u"http://127.0.0.1/movie/u/p/17.ts"_s, u"ts"_s},
        {u"http://127.0.0.1/movie/u/p/17.abcde"_s, u"mp4"_s},
        {u"http://127.0.0.1/movie/u/p/17"_s, u"mp4"_s},
        {u"http://127.0.0.1/.a/b"_s, u"mp4"_s},
        {u"http://127.0.0.1/x/17.m-v"_s, u"mp4"_s},
    };
    for (const auto &[adresse, endung] : adressen)
        EXPECT_EQ(endungAusAdresse(adresse), endung) << adresse.toStdString();
    EXPECT_EQ(endungOderMp4(u"MKV"_s), u"mkv"_s);
    EXPECT_EQ(endungOderMp4(u""_s), u"mp4"_s);
    EXPECT_EQ(endungOderMp4(u"m/k"_s), u"mp4"_s);
}

TEST(RecordingNames, AUniqueTargetPassesFilesOnDiskPartialFilesAndHeldNames)
{
    test::TempAppRoot root;
    const QString ordner = root.root();
    // The temporary object closes at once and leaves an empty file. "Film" is taken by a finished
    // file and "Film (2)" only by a part, so the first free number is 3.
    QFile(ordner + u"/Film.mp4"_s).open(QIODevice::WriteOnly);
    QFile(ordner + u"/Film (2).mp4.part"_s).open(QIODevice::WriteOnly);
    const auto frei = [](const QString &) { return false; };
    EXPECT_EQ(eindeutigesZiel(ordner, u"Film"_s, u"mp4"_s, frei), ordner + u"/Film (3).mp4"_s);
    // This name is not on disk yet; only the callback knows that it is in use.
    const auto gehalten = [&](const QString &path) { return path == ordner + u"/Film (3).mp4"_s; };
    EXPECT_EQ(eindeutigesZiel(ordner, u"Film"_s, u"mp4"_s, gehalten), ordner + u"/Film (4).mp4"_s);
    EXPECT_EQ(eindeutigesZiel(ordner, u"Neu"_s, u"ts"_s, frei), ordner + u"/Neu.ts"_s);
}

TEST(RecordingNames, TheIndexKeyIsTheFileWithItsFolder)
{
    EXPECT_EQ(indexSchluessel(u"/home/a/Downloads/IPTV-Aufnahmen/Film.mkv"_s), u"IPTV-Aufnahmen/Film.mkv"_s);
    EXPECT_EQ(indexSchluessel(u"/aufnahmen/Serie/Folge 1.mp4"_s), u"Serie/Folge 1.mp4"_s);
    EXPECT_EQ(indexSchluessel(u"Film.mkv"_s), u"Film.mkv"_s);
}

} // namespace
