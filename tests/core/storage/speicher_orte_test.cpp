/*
 * Checks the write probe for a folder and the list of storage places on offer, both coroutines
 * that the tests wait for.
 */
#include "core/storage/speicher_orte.h"
#include "support/temp_app_root.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace tolvek;

TEST(SpeicherOrte, TheProbeLeavesNothingBehind)
{
    test::TempAppRoot root;
    // Neither level exists yet, and the probe must still succeed.
    const QString folder = root.root() + QStringLiteral("/neu/tief");
    EXPECT_TRUE(QCoro::waitFor(SpeicherOrte::schreibbar(folder)));
    EXPECT_TRUE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());

    // A plain file as parent makes creating the folder fail whatever the permissions are.
    QFile blocker(root.root() + QStringLiteral("/datei"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    EXPECT_FALSE(QCoro::waitFor(SpeicherOrte::schreibbar(blocker.fileName() + QStringLiteral("/unter"))));
}

TEST(SpeicherOrte, OffersTheHomeFolderWhenItExists)
{
    test::TempAppRoot root; // HOME points into the temporary root
    const QList<SpeicherOrt> places = QCoro::waitFor(SpeicherOrte::alle());
    ASSERT_EQ(places.size(), 1);
    EXPECT_EQ(places[0].path, qEnvironmentVariable("HOME"));
    EXPECT_EQ(places[0].label, QStringLiteral("home"));

    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", root.root().toUtf8() + "/fehlt");
    EXPECT_TRUE(QCoro::waitFor(SpeicherOrte::alle()).isEmpty());
    // The environment belongs to the whole process, so later tests need the old value back. The
    // check before it is an EXPECT, so a failure there does not skip this line.
    qputenv("HOME", home);
}
