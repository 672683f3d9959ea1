/*
 * Checks `unterordner`, which lists the direct subfolders of a folder as sorted full paths, and
 * tells an empty folder (empty list) from a path it cannot list (`nullopt`).
 */
#include "core/storage/unterordner.h"
#include "support/temp_app_root.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace tolvek;

TEST(Unterordner, ListsVisibleFoldersOnlySortedWithoutRegardToCase)
{
    test::TempAppRoot root;
    const QString ordner = root.root() + QStringLiteral("/liste");
    for (const char *name : {"photos", "Music", ".cache", "alpha", "Photos", "Zeta"})
        ASSERT_TRUE(QDir().mkpath(ordner + QLatin1Char('/') + QLatin1String(name)));
    // Would sort first if files were listed.
    QFile datei(ordner + QStringLiteral("/aaa.txt"));
    ASSERT_TRUE(datei.open(QIODevice::WriteOnly));

    const std::optional<QStringList> liste = unterordner(ordner);
    ASSERT_TRUE(liste.has_value());
    QStringList namen;
    for (const QString &pfad : *liste) {
        // The results keep the path as it was passed in, so the order can be compared by name
        // alone.
        EXPECT_TRUE(pfad.startsWith(ordner + QLatin1Char('/'))) << pfad.toStdString();
        namen << QFileInfo(pfad).fileName();
    }
    EXPECT_EQ(namen, (QStringList{"alpha", "Music", "Photos", "photos", "Zeta"}));
}

TEST(Unterordner, AnEmptyFolderIsListedAndWhatCannotBeListedIsNone)
{
    test::TempAppRoot root;
    const QString leer = root.root() + QStringLiteral("/leer");
    ASSERT_TRUE(QDir().mkpath(leer));
    // The comparison holds only for an optional that has a value, so `nullopt` would fail here
    // instead of passing as an empty list.
    EXPECT_EQ(unterordner(leer), QStringList());
    QFile datei(root.root() + QStringLiteral("/datei"));
    ASSERT_TRUE(datei.open(QIODevice::WriteOnly));
    EXPECT_EQ(unterordner(datei.fileName()), std::nullopt) << "a file";
    EXPECT_EQ(unterordner(root.root() + QStringLiteral("/fehlt")), std::nullopt) << "gone";
}
