/*
 * Exercises a JSON index that maps recordings to their owner, title, cover, duration and age
 * rating field. Tests place files with put(), work through eintragen() and metaOf(), and read the
 * outcome from disk with stored(). A fresh index object over the same folder shows what was really
 * persisted rather than just held in memory. Besides the main file, three other files play a part:
 * an older list of owners, a backup, and the copy an unreadable index is moved to before a new one
 * is written.
 */
#include "core/recording/recording_index.h"
#include "support/fake_clock.h"
#include "support/temp_app_root.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace tolvek;
using namespace Qt::StringLiterals;

namespace {

class RecordingIndexTest : public ::testing::Test
{
protected:
    void put(const QString &name, const QByteArray &bytes) const
    {
        QFile f(root.supportFile(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QJsonObject stored() const
    {
        QFile f(root.supportFile(RecordingIndex::kFileName));
        return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
    }
    // Gives nullopt both for a file without an entry and for an entry without an owner.
    std::optional<QString> owner(RecordingIndex &index, const QString &file) const
    {
        const std::optional<RecordingMeta> meta = QCoro::waitFor(index.metaOf(file));
        return meta ? meta->owner : std::nullopt;
    }

    test::TempAppRoot root;
    test::FakeClock clock;
};

TEST_F(RecordingIndexTest, StoresEntriesWithTheirValidFieldsAndReplacesOlderOnes)
{
    RecordingIndex index(clock);
    ASSERT_TRUE(QCoro::waitFor(index.eintragen(u"/a/IPTV-Aufnahmen/Film.mkv"_s,
                                               {u"kind"_s, u"Film: Teil 1"_s, u"http://127.0.0.1/c.jpg"_s, 5400, 12})));
    ASSERT_TRUE(QCoro::waitFor(index.eintragen(u"/a/IPTV-Aufnahmen/News.ts"_s, {u"papa"_s, u"News"_s, {}, 0, -1})));
    // Replaces the entry above as a whole, so nothing of "papa" remains. An unset duration leaves
    // no key behind, whereas an fsk of 0 is a real value and is stored.
    ASSERT_TRUE(QCoro::waitFor(index.eintragen(u"/a/IPTV-Aufnahmen/News.ts"_s, {u"mama"_s, u"News"_s, {}, {}, 0})));

    const QJsonObject file = stored();
    EXPECT_EQ(file[u"IPTV-Aufnahmen/Film.mkv"_s].toObject(), (QJsonObject{{"owner", "kind"},
                                                                          {"title", "Film: Teil 1"},
                                                                          {"cover", "http://127.0.0.1/c.jpg"},
                                                                          {"dur", 5400},
                                                                          {"fsk", 12}}));
    EXPECT_EQ(file[u"IPTV-Aufnahmen/News.ts"_s].toObject(),
              (QJsonObject{{"owner", "mama"}, {"title", "News"}, {"fsk", 0}}));

    // A new object has to read the file. The path starts with /b instead of /a and is still found,
    // because only the last folder and the file name form the key; the same file name under
    // "Anderes" is not.
    RecordingIndex neu(clock);
    const std::optional<RecordingMeta> film = QCoro::waitFor(neu.metaOf(u"/b/IPTV-Aufnahmen/Film.mkv"_s));
    ASSERT_TRUE(film);
    EXPECT_EQ(film->owner, u"kind"_s);
    EXPECT_EQ(film->dur, 5400);
    EXPECT_FALSE(QCoro::waitFor(neu.metaOf(u"/a/Anderes/Film.mkv"_s)));
}

TEST_F(RecordingIndexTest, AnOldOwnerListIsReadOnceAndJoinsTheNextWrite)
{
    // The second value is a number and not an owner's name; it must be dropped without losing the
    // valid entry beside it.
    put(RecordingIndex::kOldFileName, R"({"IPTV-Aufnahmen/Alt.ts": "kind", "IPTV-Aufnahmen/Kaputt.ts": 5})");
    RecordingIndex index(clock);
    EXPECT_EQ(owner(index, u"/x/IPTV-Aufnahmen/Alt.ts"_s), u"kind"_s);
    EXPECT_FALSE(QCoro::waitFor(index.metaOf(u"/x/IPTV-Aufnahmen/Kaputt.ts"_s)));

    ASSERT_TRUE(QCoro::waitFor(index.eintragen(u"/x/IPTV-Aufnahmen/Neu.ts"_s, {u"papa"_s, u"Neu"_s, {}, {}, {}})));
    // The old list knew only owners, so the entry carried over has no other field.
    EXPECT_EQ(stored()[u"IPTV-Aufnahmen/Alt.ts"_s].toObject(), (QJsonObject{{"owner", "kind"}}));
    EXPECT_TRUE(QFile::exists(root.supportFile(RecordingIndex::kOldFileName))) << "the old file is never removed";
}

TEST_F(RecordingIndexTest, ADamagedIndexKeepsEveryOwnerOfItsBackupOrIsMovedAsideBeforeItIsReplaced)
{
    const QByteArray gut = R"({"IPTV-Aufnahmen/A.ts": {"owner": "kind", "title": "A"},
                               "IPTV-Aufnahmen/B.ts": {"owner": "papa", "title": "B"}})";
    // The main file breaks off in the middle of a string, while the backup is complete.
    put(RecordingIndex::kFileName, R"({"IPTV-Aufnahmen/A.ts": {"owner": "ki)");
    put(RecordingIndex::kFileName + u".bak"_s, gut);
    {
        RecordingIndex index(clock);
        // B.ts stands only in the backup, so this answer can come from nowhere else.
        EXPECT_EQ(owner(index, u"/x/IPTV-Aufnahmen/B.ts"_s), u"papa"_s);
        ASSERT_TRUE(QCoro::waitFor(index.eintragen(u"/x/IPTV-Aufnahmen/C.ts"_s, {u"mama"_s, u"C"_s, {}, {}, {}})));
        // keys() returns the keys sorted. A.ts and B.ts must be there too, since a write holding
        // only C.ts would lose their owners.
        EXPECT_EQ(stored().keys(),
                  (QStringList{u"IPTV-Aufnahmen/A.ts"_s, u"IPTV-Aufnahmen/B.ts"_s, u"IPTV-Aufnahmen/C.ts"_s}));
    }

    const QByteArray kaputt = R"({"IPTV-Aufnahmen/A.ts": {"owner": "ki)";
    put(RecordingIndex::kFileName, kaputt);
    // With the backup unreadable as well, no owner can be recovered, and the damaged bytes
    // themselves are what must be kept.
    put(RecordingIndex::kFileName + u".bak"_s, "[1, 2");
    RecordingIndex index(clock);
    EXPECT_FALSE(owner(index, u"/x/IPTV-Aufnahmen/A.ts"_s));
    ASSERT_TRUE(QCoro::waitFor(index.eintragen(u"/x/IPTV-Aufnahmen/D.ts"_s, {u"mama"_s, u"D"_s, {}, {}, {}})));
    // The name carries the time of the move; it can be worked out afterwards because the test
    // never advances the fake clock.
    const QString beiseite =
        root.supportFile(RecordingIndex::kFileName) + u".unreadable-"_s + clock.now().toString(u"yyyyMMdd-HHmmss"_s);
    QFile aside(beiseite);
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly)) << beiseite.toStdString();
    EXPECT_EQ(aside.readAll(), kaputt);
    EXPECT_EQ(stored().keys(), QStringList{u"IPTV-Aufnahmen/D.ts"_s});
}

} // namespace
