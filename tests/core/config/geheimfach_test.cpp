/*
 * Drives the process-wide Geheimfach singleton through fake secret stores and checks how it
 * obtains a key, seals and opens texts with it, and what it does when no usable key can be had.
 * SetUp hands the singleton a fresh store, which also makes it drop its former key, so a test has
 * to call openKey() before it can seal. Calls are normally run to their end with QCoro::waitFor;
 * two tests instead hold a promise open to catch the opening half way. Outcomes are read from the
 * returned texts, the store's read and write counters and the notes in the crash log.
 */
#include "core/config/geheimfach.h"
#include "core/config/keychain_secret_store.h"
#include "core/crypto/crypto.h"
#include "core/diagnostics/crash_log.h"
#include "support/fake_scheduler.h"
#include "support/fake_secret_store.h"
#include "support/temp_app_root.h"

#include <QFile>
#include <QPromise>
#include <gtest/gtest.h>

using namespace tolvek;

namespace {

class GeheimfachTest : public ::testing::Test
{
protected:
    void SetUp() override { fach().setStore(m_store); }

    static Geheimfach &fach() { return Geheimfach::instance(); }
    QString seal(const QString &text) { return QCoro::waitFor(fach().verschliessen(text)); }
    QString open(const QString &text) { return QCoro::waitFor(fach().aufschliessen(text)); }
    void openKey() { QCoro::waitFor(fach().oeffnen()); }

    std::shared_ptr<test::FakeSecretStore> m_store = std::make_shared<test::FakeSecretStore>();
};

// The content is irrelevant, only the decoded length counts: 16 is no valid key length, 27 is one
// byte short of the smallest sealed value, and 40 has room for nonce, text and tag.
QString base64Of(qsizetype bytes)
{
    return QString::fromLatin1(QByteArray(bytes, 'x').toBase64());
}

TEST_F(GeheimfachTest, CreatesTheKeyOnlyWhenTheStoreHasNoEntryAndKeepsItAfterwards)
{
    openKey();
    ASSERT_TRUE(fach().hatSchluessel());
    ASSERT_EQ(m_store->writes, 1);
    const QString stored = m_store->entries.value(Geheimfach::kEntryName);
    // The entry holds the key as base64, so it is decoded before its 32 bytes (AES-256) are
    // counted.
    EXPECT_EQ(QByteArray::fromBase64(stored.toLatin1()).size(), 32);

    const QString sealed = seal(QStringLiteral("geheim"));
    fach().setStore(m_store); // a new process with the same key ring
    openKey();
    // The write counter still at 1 shows that the second opening read the entry instead of making
    // a key. A replaced key would make every value sealed before unreadable, which the open()
    // below would reveal.
    EXPECT_EQ(m_store->writes, 1);
    EXPECT_EQ(m_store->entries.value(Geheimfach::kEntryName), stored);
    EXPECT_EQ(open(sealed), QStringLiteral("geheim"));
}

TEST_F(GeheimfachTest, AnUnusableStoreNeverReplacesTheKey)
{
    // Three of the cases have an entry that is present but unusable. That must count as a failure
    // and not as "no entry", because a new key would overwrite one that stored values may still
    // depend on.
    struct Case
    {
        const char *name;
        bool failing;
        QString entry;
    };
    const Case cases[] = {
        {"locked key ring", true, {}},
        {"entry not base64", false, QStringLiteral("%%%")},
        {"entry of 16 bytes", false, base64Of(16)},
        {"empty entry", false, QStringLiteral("")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto store = std::make_shared<test::FakeSecretStore>();
        store->failing = c.failing;
        if (!c.failing)
            store->entries.insert(Geheimfach::kEntryName, c.entry);
        fach().setStore(store);
        openKey();
        EXPECT_FALSE(fach().hatSchluessel());
        EXPECT_EQ(store->writes, 0);
        EXPECT_EQ(seal(QStringLiteral("klar")), QStringLiteral("klar")) << "without a key values stay plain";
        // Here 40 bytes are long enough to have the sealed form, so the text is taken as sealed.
        // Without a key it opens to an empty text, and the ciphertext is not passed on as if it
        // were a password.
        EXPECT_EQ(open(QStringLiteral("g1:") + base64Of(40)), QString());
    }
}

TEST_F(GeheimfachTest, AFailedKeyWriteLeavesNoKey)
{
    // The read works and finds nothing, so a key is made, but it cannot be saved. It has to be
    // dropped: values sealed under it could not be opened after the next start.
    m_store->failWrites = true;
    openKey();
    EXPECT_FALSE(fach().hatSchluessel());
    EXPECT_EQ(seal(QStringLiteral("klar")), QStringLiteral("klar"));
}

TEST_F(GeheimfachTest, CallersDuringTheOpeningWaitForItAndTheStoreIsAskedOnce)
{
    // The gate holds the store's read open, so the second oeffnen() meets an opening that is still
    // running. Once release finishes, both tasks complete from the same single read and write.
    QPromise<void> release;
    release.start();
    m_store->gate = release.future();
    auto first = fach().oeffnen();
    auto second = fach().oeffnen();
    release.finish();
    QCoro::waitFor(first);
    QCoro::waitFor(second);
    EXPECT_EQ(m_store->reads, 1);
    EXPECT_EQ(m_store->writes, 1);
    EXPECT_TRUE(fach().hatSchluessel());
}

TEST_F(GeheimfachTest, SealsAndOpensTextsOfAnySize)
{
    openKey();
    // The text mixes characters of one to four UTF-8 bytes, and the last one takes two QChars.
    // Byte count and QString length therefore differ, and the size check below has to use
    // toUtf8().
    QString large;
    while (large.size() < 4000)
        large += QStringLiteral("Zugang \u00e4\u00f6\u00fc \u20ac \U0001F4FA ");
    for (const QString &text : {QStringLiteral("a"), QStringLiteral("http://x.example:8080/get.php?u=1"), large}) {
        const QString sealed = seal(text);
        ASSERT_TRUE(sealed.startsWith(QStringLiteral("g1:")));
        const QByteArray raw = QByteArray::fromBase64(sealed.mid(3).toLatin1());
        // A sealed value is a 12-byte nonce, the ciphertext, which is as long as the text, and a
        // 16-byte tag. For "a" that makes 12 + 1 + 16 = 29 bytes.
        EXPECT_EQ(raw.size(), 12 + text.toUtf8().size() + 16);
        EXPECT_EQ(open(sealed), text);
    }
    EXPECT_NE(seal(QStringLiteral("gleich")), seal(QStringLiteral("gleich"))) << "every seal takes a fresh nonce";
}

TEST_F(GeheimfachTest, EdgeValues)
{
    openKey();
    const QString sealed = seal(QStringLiteral("pw"));
    EXPECT_EQ(seal(QString()), QString());
    EXPECT_EQ(open(QString()), QString());
    // Sealing is idempotent: a text already in sealed form is not wrapped a second time.
    EXPECT_EQ(seal(sealed), sealed);
    // A password that merely begins with the prefix is sealed and comes back as it was typed; one in the whole
    // sealed form of another device's key stays as it is.
    EXPECT_EQ(seal(QStringLiteral("g1:") + base64Of(40)), QStringLiteral("g1:") + base64Of(40));
    // None of these has the whole sealed form, so they are treated as ordinary passwords: "mein
    // Passwort!" contains characters outside base64, and 20 bytes are fewer than the 12 + 16 = 28
    // that nonce and tag alone need.
    for (const QString &plain :
         {QStringLiteral("g1:irgendwas"), QStringLiteral("g1:mein Passwort!"), QStringLiteral("g1:") + base64Of(20)}) {
        const QString versiegelt = seal(plain);
        EXPECT_NE(versiegelt, plain);
        EXPECT_EQ(open(versiegelt), plain);
    }
    EXPECT_EQ(open(QStringLiteral("plain")), QStringLiteral("plain"));
    EXPECT_EQ(open(QStringLiteral("g1:") + base64Of(27)), QString()) << "too short";
    EXPECT_EQ(open(QStringLiteral("g1:***")), QString()) << "bad base64";

    // "pw" gives 12 + 2 + 16 = 30 bytes, which is 40 base64 characters without padding, so the
    // third from the end carries bits of the tag. The swap between A and B guarantees a different
    // character, and the authentication then fails.
    QString tampered = sealed;
    tampered[tampered.size() - 3] =
        tampered[tampered.size() - 3] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    EXPECT_EQ(open(tampered), QString());

    // Invalid UTF-8 sealed under the right key.
    const QByteArray key = QByteArray::fromBase64(m_store->entries.value(Geheimfach::kEntryName).toLatin1());
    // The sealed form is put together by hand with the right key, so that authentication succeeds
    // and only the UTF-8 check is left to reject the content.
    const QByteArray nonce(12, '\1');
    const auto bad = crypto::aesGcmSeal(key, nonce, QByteArray("\xff\xfe", 2));
    ASSERT_TRUE(bad);
    EXPECT_EQ(open(QStringLiteral("g1:") + QString::fromLatin1((nonce + *bad).toBase64())), QString());

    // This store has no entry, so openKey() makes a new key in it, under which the tag of the
    // earlier value does not match.
    auto other = std::make_shared<test::FakeSecretStore>();
    fach().setStore(other);
    openKey();
    EXPECT_EQ(open(sealed), QString()) << "a different key";
}

TEST_F(GeheimfachTest, AnUnopenableStoredValueIsWrittenBackAsItWasUntilItIsReplaced)
{
    openKey();
    const QString sealed = seal(QStringLiteral("alt"));
    auto locked = std::make_shared<test::FakeSecretStore>();
    locked->failing = true;
    fach().setStore(locked);
    openKey();

    // SealedValue shows an empty text but remembers the sealed original. Saving the settings while
    // the store is locked thus writes the original back and does not wipe the password.
    SealedValue value = QCoro::waitFor(fach().openStored(sealed));
    EXPECT_EQ(value.text(), QString());
    EXPECT_EQ(QCoro::waitFor(fach().sealForStorage(value)), sealed);

    // An assignment drops the remembered original. As there is still no key, the new text is
    // stored plain.
    value = QStringLiteral("neu");
    EXPECT_EQ(QCoro::waitFor(fach().sealForStorage(value)), QStringLiteral("neu"));
    value = QString();
    EXPECT_EQ(QCoro::waitFor(fach().sealForStorage(value)), QString()) << "clearing on purpose clears";

    const SealedValue plain = QCoro::waitFor(fach().openStored(QStringLiteral("klar")));
    EXPECT_EQ(plain.text(), QStringLiteral("klar"));
    // A value that could be read has no original to remember.
    EXPECT_EQ(plain.unopened(), QString());
}

// A key ring whose unlock prompt was dismissed says "not found" like an empty one. While sealed values are stored,
// that must not cost them: no new key, the values are written back as they were, one note in the log.
TEST_F(GeheimfachTest, NotFoundWhileSealedValuesAreStoredKeepsThemAndMakesNoKey)
{
    openKey();
    const QString sealed = seal(QStringLiteral("geheim"));

    struct Case
    {
        const char *name;
        // These are the contents of settings.json and of its .bak copy. Empty bytes mean that the
        // file is not created at all.
        QByteArray main, backup;
        bool keyMade;
    };
    const QByteArray sealedJson = "{\"xtreamPassword\":\"" + sealed.toLatin1() + "\"}";
    // The third case has the prefix in the middle of a value, which does not make it a sealed one,
    // so a key may be made.
    const Case cases[] = {
        {"sealed value in the file", sealedJson, {}, false},
        {"sealed value only in the backup", "{\"xtreamPassword\":\"\"}", sealedJson, false},
        {"plain values only", "{\"xtreamPassword\":\"klar g1:\"}", {}, true},
        {"no files", {}, {}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        test::TempAppRoot root;
        CrashLog::write(QStringLiteral("x"), {}, {}); // drops notes of earlier tests
        QCoro::waitFor(CrashLog::init());
        const QString file = root.supportFile(QStringLiteral("settings.json"));
        for (const auto &[path, bytes] :
             {std::pair{file, c.main}, std::pair{file + QStringLiteral(".bak"), c.backup}}) {
            QFile out(path);
            if (!bytes.isEmpty()) {
                ASSERT_TRUE(out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size());
            }
        }
        // The check must be in place before openKey(), which has to know whether sealed values
        // exist when the store answers "not found". The path is captured by value because the call
        // comes later.
        fach().setSealedValuesCheck([file] { return Geheimfach::fileHoldsSealedValue(file); });
        auto store = std::make_shared<test::FakeSecretStore>(); // answers "not found"
        fach().setStore(store);
        openKey();
        // The second opening proves that a refused key is neither made on the next try nor noted
        // in the log again.
        openKey();
        // The singleton outlives this iteration and its temporary directory, so the check must not
        // stay behind for later tests.
        fach().setSealedValuesCheck(nullptr);

        EXPECT_EQ(fach().hatSchluessel(), c.keyMade);
        EXPECT_EQ(store->writes, c.keyMade ? 1 : 0);
        if (c.keyMade)
            continue;
        const SealedValue kept = QCoro::waitFor(fach().openStored(sealed));
        EXPECT_EQ(kept.text(), QString());
        EXPECT_EQ(QCoro::waitFor(fach().sealForStorage(kept)), sealed);
        // The log is read from the disk below, so spuelen() has to come first for the note to be
        // counted.
        CrashLog::spuelen();
        QFile log(CrashLog::path());
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(log.readAll());
        EXPECT_EQ(text.count(QStringLiteral("Geheimfach")), 1) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("nicht gefunden"))) << text.toStdString();
    }
}

TEST_F(GeheimfachTest, NotesOnceWithoutSecretsThatSealingIsUnavailable)
{
    test::TempAppRoot root;
    CrashLog::write(QStringLiteral("x"), {}, {});
    QCoro::waitFor(CrashLog::init());
    m_store->failing = true;
    openKey();
    // Opening again must not add a second note for the same unusable store.
    openKey();
    CrashLog::spuelen();
    QFile log(CrashLog::path());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_EQ(text.count(QStringLiteral("Geheimfach")), 1) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("gesperrt")));
}

// A key ring whose unlock prompt nobody answers must not hold the start for good: after the time-out the store
// counts as unusable, like a locked one, with one note. A key whose write was never confirmed is not used.
TEST_F(GeheimfachTest, AStoreThatNeverAnswersCountsAsUnusableAfterTheTimeOut)
{
    for (const bool writeHangs : {false, true}) {
        SCOPED_TRACE(writeHangs ? "the write of a new key hangs" : "the read hangs");
        test::TempAppRoot root;
        CrashLog::write(QStringLiteral("x"), {}, {});
        QCoro::waitFor(CrashLog::init());
        test::FakeScheduler scheduler;
        QPromise<void> never;
        never.start();
        auto store = std::make_shared<test::FakeSecretStore>();
        (writeHangs ? store->writeGate : store->gate) = never.future();
        // The time-out runs on the fake scheduler, so the test moves the time by hand and does not
        // wait for real.
        fach().setStore(store, &scheduler);

        auto opening = fach().oeffnen();
        auto waiting = fach().oeffnen();
        // One millisecond before the limit nothing may have ended. Pending events are processed
        // first, so that an opening which gave up too early would show as ready; the next
        // millisecond reaches kSpeicherFristMs exactly.
        scheduler.advanceMs(Geheimfach::kSpeicherFristMs - 1);
        QCoreApplication::processEvents();
        EXPECT_FALSE(opening.isReady());
        scheduler.advanceMs(1);
        QCoro::waitFor(opening);
        QCoro::waitFor(waiting);

        EXPECT_FALSE(fach().hatSchluessel());
        EXPECT_EQ(store->reads, 1);
        EXPECT_EQ(seal(QStringLiteral("klar")), QStringLiteral("klar"));
        never.finish(); // the late answer changes nothing
        QCoreApplication::processEvents();
        EXPECT_FALSE(fach().hatSchluessel());

        CrashLog::spuelen();
        QFile log(CrashLog::path());
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(log.readAll());
        EXPECT_EQ(text.count(QStringLiteral("Geheimfach")), 1) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("antwortet nicht"))) << text.toStdString();
        // The singleton was given the address of this iteration's scheduler. It gets a store
        // without that scheduler before the scheduler goes out of scope.
        fach().setStore(m_store);
    }
}

// Test binaries run against a session bus that does not exist, so the real key ring store can only fail here.
TEST(KeyRingInTests, TheRealStoreReachesNoKeyRing)
{
    KeychainSecretStore store;
    // Failed has to stay distinct from "not found", since the latter lets Geheimfach make a new
    // key.
    EXPECT_EQ(QCoro::waitFor(store.read(Geheimfach::kEntryName)).status, SecretLookup::Status::Failed);
    EXPECT_FALSE(QCoro::waitFor(store.write(QStringLiteral("tolvek_test_probe"), QStringLiteral("x"))).ok);
}

} // namespace
