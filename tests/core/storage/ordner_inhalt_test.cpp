/*
 * Checks `ordnerInhalt`, which returns the folders and the matching files of one directory as two
 * sorted lists of full paths. Each test builds a real directory tree that disappears with its
 * `QTemporaryDir`. The first test covers filtering and refusal, the second the order of names that
 * differ only in case.
 */
#include "core/storage/ordner_inhalt.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tolvek;

namespace {

TEST(OrdnerInhalt, ListsVisibleFoldersAndFilesOfTheExtensionsInAnyCaseSortedByLowerCasedPath)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QDir d(root.path());
    for (const char *ordner : {"beta", "Alpha", ".cache", "x.ovpn"})
        ASSERT_TRUE(d.mkdir(QString::fromLatin1(ordner)));
    // "image.png" has an extension that is not asked for, "ovpn" has none at all, and "a.ovpn.bak"
    // counts by its last part, "bak".
    for (const char *datei :
         {"VPN.OVPN", "notes.TXT", "image.png", "berlin.conf", ".hidden.ovpn", "ovpn", "a.ovpn.bak"}) {
        QFile f(d.filePath(QString::fromLatin1(datei)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const auto pfade = [&d](std::initializer_list<const char *> namen) {
        QStringList liste;
        for (const char *name : namen)
            liste << d.filePath(QString::fromLatin1(name));
        return liste;
    };

    const std::optional<OrdnerInhalt> inhalt =
        ordnerInhalt(root.path(), {QStringLiteral("ovpn"), QStringLiteral("conf"), QStringLiteral("txt")});
    ASSERT_TRUE(inhalt);
    // A folder named like a match stays a folder; hidden files are listed, hidden folders are not.
    EXPECT_EQ(inhalt->ordner, pfade({"Alpha", "beta", "x.ovpn"}));
    // Compared by raw character codes, "VPN.OVPN" would come before "berlin.conf", since capitals
    // precede small letters.
    EXPECT_EQ(inhalt->dateien, pfade({".hidden.ovpn", "berlin.conf", "notes.TXT", "VPN.OVPN"}));

    // Without extensions the folders alone.
    const std::optional<OrdnerInhalt> nurOrdner = ordnerInhalt(root.path(), {});
    ASSERT_TRUE(nurOrdner);
    EXPECT_TRUE(nurOrdner->dateien.isEmpty());
    EXPECT_EQ(nurOrdner->ordner.size(), 3);

    EXPECT_FALSE(ordnerInhalt(d.filePath(QStringLiteral("VPN.OVPN")), {QStringLiteral("ovpn")})) << "a file";
    EXPECT_FALSE(ordnerInhalt(d.filePath(QStringLiteral("fehlt")), {QStringLiteral("ovpn")})) << "gone";
}

// Names equal but for case stand together in one order whatever the disk gives; an empty folder is listed, not
// refused.
TEST(OrdnerInhalt, NamesEqualButForCaseStandTogetherAndAnEmptyFolderIsListed)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QDir d(root.path());
    // "photos" and "Photos" side by side need a case-sensitive file system; elsewhere the second
    // `mkdir` fails and the test stops here.
    for (const char *ordner : {"photos", "Music", "Photos", "Zeta", "leer"})
        ASSERT_TRUE(d.mkdir(QString::fromLatin1(ordner)));
    const std::optional<OrdnerInhalt> inhalt = ordnerInhalt(root.path(), {});
    ASSERT_TRUE(inhalt);
    QStringList namen;
    for (const QString &pfad : inhalt->ordner)
        namen << QDir(pfad).dirName();
    // Lower-cased, the two are equal, so the original spelling decides: 'P' comes before 'p',
    // although "photos" was created first.
    EXPECT_EQ(namen, (QStringList{"leer", "Music", "Photos", "photos", "Zeta"}));
    const std::optional<OrdnerInhalt> leer = ordnerInhalt(d.filePath(QStringLiteral("leer")), {});
    ASSERT_TRUE(leer);
    EXPECT_TRUE(leer->ordner.isEmpty());
}

} // namespace
