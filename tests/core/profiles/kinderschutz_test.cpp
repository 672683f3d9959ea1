/*
 * Checks the rules that keep children away from settings and films: how a PIN is stored and
 * compared, who may open the settings, which profile names clash, which names count as adult, and
 * which films a child profile may see. Nearly everything works on profiles and lists built in
 * memory, with the expected answers in tables. The exception is the film ratings: the filter reads
 * them from a cache installed for the whole process, so that test has to install it first and
 * remove it at the end.
 */
#include "core/crypto/crypto.h"
#include "core/metadata/fsk_cache.h"
#include "core/models/vod_category.h"
#include "core/models/vod_item.h"
#include "core/profiles/adult_filter.h"
#include "core/profiles/kids_filter.h"
#include "core/profiles/pin_hash.h"
#include "core/profiles/profile.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace tolvek;
using namespace Qt::StringLiterals;

namespace {

Profile profil(const QString &name, const QString &pin = {}, bool kids = false)
{
    // The id is the name in lower case, so two profiles in a test are different ones only if their
    // names differ by more than case. " anna " keeps its blanks and so gets another id than Anna.
    return Profile{name.toLower(), name, kids, pin, 0};
}

QStringList namen(const QList<Profile> &profiles)
{
    QStringList out;
    for (const Profile &p : profiles)
        out << p.name;
    return out;
}

// The stored form with a chosen iteration count, as another device might have written it.
QString gehasht(const QString &pin, int iterationen)
{
    // The fixed salt makes the result repeatable.
    const QByteArray salt(16, 's');
    // The first arg fills the count, the second fills salt and key together. The four parts are
    // joined by $, which does not occur in Base64, so splitting there is unambiguous.
    return u"pbkdf2-sha256$%1$%2$%3"_s.arg(iterationen)
        .arg(QString::fromLatin1(salt.toBase64()),
             QString::fromLatin1(crypto::pbkdf2Sha256(pin.toUtf8(), salt, iterationen, 32).toBase64()));
}

TEST(ProfilePin, ANewPinIsStoredSaltedAndHashedAndOnlyItOpens)
{
    Profile p = profil(u"Anna"_s);
    EXPECT_FALSE(p.hatPin());
    EXPECT_FALSE(p.pinPasst(u"1234"_s)) << "no PIN, nothing passes";
    ASSERT_TRUE(p.setzePin(u"1234"_s));
    EXPECT_TRUE(p.hatPin());
    // Marker, iteration count, salt and key. The salt decodes to 16 bytes and the key to 32.
    const QStringList teile = p.pin.split(u'$');
    ASSERT_EQ(teile.size(), 4) << p.pin.toStdString();
    EXPECT_EQ(teile[0], u"pbkdf2-sha256"_s);
    EXPECT_EQ(teile[1], u"120000"_s);
    EXPECT_EQ(QByteArray::fromBase64(teile[2].toLatin1()).size(), 16);
    EXPECT_EQ(QByteArray::fromBase64(teile[3].toLatin1()).size(), 32);
    EXPECT_FALSE(p.pin.contains(u"1234"_s));
    EXPECT_TRUE(p.pinPasst(u"1234"_s));
    // The entry with a trailing blank shows that input is not trimmed before it is compared.
    for (const QString &falsch : {u"1235"_s, u""_s, u"1234 "_s, u"12345"_s})
        EXPECT_FALSE(p.pinPasst(falsch)) << falsch.toStdString();

    Profile q = profil(u"Ben"_s);
    ASSERT_TRUE(q.setzePin(u"1234"_s));
    EXPECT_NE(q.pin, p.pin) << "a fresh salt for every PIN";
    // An empty PIN is accepted and removes the stored one. The value becomes null, not an empty
    // string.
    ASSERT_TRUE(q.setzePin({}));
    EXPECT_FALSE(q.hatPin());
    EXPECT_TRUE(q.pin.isNull());
}

TEST(ProfilePin, StoredValuesFromOlderFilesAndOtherDevices)
{
    // Counts from 1'000 are accepted: the value with 999 holds a correctly computed key and is
    // refused for its count alone, as is 1'000'001 at the upper end. The last row enters exactly
    // the stored text: a value with the marker must not fall back to the comparison for plain
    // PINs.
    const struct
    {
        const char *fall;
        QString stored;
        QString eingabe;
        bool passt;
    } faelle[] = {
        {"plain PIN of an older file", u"1234"_s, u"1234"_s, true},
        {"plain PIN, wrong entry", u"1234"_s, u"4321"_s, false},
        {"plain PIN, longer entry", u"1234"_s, u"12345"_s, false},
        {"empty value", u""_s, u""_s, false},
        {"lowest iteration count", gehasht(u"1234"_s, 1'000), u"1234"_s, true},
        {"too few iterations", gehasht(u"1234"_s, 999), u"1234"_s, false},
        {"too many iterations", u"pbkdf2-sha256$1000001$c2FsdA==$a2V5a2V5a2V5a2V5a2V5a2V5a2V5a2V5"_s, u"1234"_s, false},
        {"count is no number", u"pbkdf2-sha256$x$c2FsdA==$a2V5a2V5a2V5a2V5a2V5a2V5a2V5a2V5"_s, u"1234"_s, false},
        {"salt does not decode", u"pbkdf2-sha256$1000$%%$a2V5a2V5a2V5a2V5a2V5a2V5a2V5a2V5"_s, u"1234"_s, false},
        {"a part missing", u"pbkdf2-sha256$1000$c2FsdA=="_s, u"1234"_s, false},
        {"marked but empty", u"pbkdf2-sha256$"_s, u"pbkdf2-sha256$"_s, false},
    };
    for (const auto &f : faelle) {
        Profile p = profil(u"Anna"_s, f.stored);
        EXPECT_EQ(p.pinPasst(f.eingabe), f.passt) << f.fall;
    }
}

TEST(Kinderschutz, SettingsAccessFollowsTheGuardsOfTheAdultProfiles)
{
    const Profile kind = profil(u"Kind"_s, u"9999"_s, true);
    // One guarded adult is enough to demand a PIN from the child. Ben has none and still gets in
    // freely, because he is no child profile, but he is listed as an open adult.
    const QList<Profile> bewacht{kind, profil(u"Anna"_s, u"1111"_s), profil(u"Ben"_s)};
    EXPECT_EQ(einstellungenZugang(kind, bewacht), EinstellungenZugang::nurMitPin);
    EXPECT_EQ(einstellungenZugang(bewacht[2], bewacht), EinstellungenZugang::frei);
    EXPECT_EQ(namen(pinWaechter(bewacht)), QStringList{"Anna"});
    EXPECT_EQ(namen(offeneErwachsene(bewacht)), QStringList{"Ben"});

    const QList<Profile> offen{kind, profil(u"Anna"_s), profil(u"Ben"_s)};
    // No adult has a PIN that could be asked for, so the settings stay open with a notice, and the
    // gap names both adults. For an adult profile the gap is empty.
    EXPECT_EQ(einstellungenZugang(kind, offen), EinstellungenZugang::offenMitHinweis);
    EXPECT_EQ(namen(kinderschutzLuecke(kind, offen)), (QStringList{"Anna", "Ben"}));
    EXPECT_TRUE(kinderschutzLuecke(offen[1], offen).isEmpty());

    EXPECT_TRUE(pinOeffnet(u"1111"_s, bewacht));
    EXPECT_FALSE(pinOeffnet(u"9999"_s, bewacht)) << "a child profile's own PIN never opens the settings";
    EXPECT_FALSE(pinOeffnet({}, {profil(u"Leer"_s, u""_s)})) << "an empty entry against an empty PIN value";
    Profile gehashtesProfil = profil(u"Cem"_s);
    // A hashed PIN has to open the settings just as the plain one above does.
    ASSERT_TRUE(gehashtesProfil.setzePin(u"2468"_s));
    EXPECT_TRUE(pinOeffnet(u"2468"_s, {kind, gehashtesProfil}));
}

TEST(Kinderschutz, SameNamesIgnoreCaseBlanksAndTheProfileItself)
{
    const QList<Profile> alle{profil(u"Anna"_s), profil(u" anna "_s), profil(u"Ben"_s)};
    Profile selbst = alle[0];
    // The profile itself is left out by its id, not by its name, so only " anna " remains.
    EXPECT_EQ(namen(gleichnamigeProfile(selbst, u"ANNA"_s, alle)), QStringList{" anna "});
    // With an id that is not in the list, as for a profile not yet saved, both existing ones
    // count: 2 instead of 1.
    selbst.id = u"neu"_s;
    EXPECT_EQ(gleichnamigeProfile(selbst, u"Anna "_s, alle).size(), 2);
    EXPECT_TRUE(gleichnamigeProfile(alle[2], u"Ben"_s, alle).isEmpty());
}

TEST(AdultFilter, NamesAndCategories)
{
    // Words are found inside longer ones, so Sussex counts as adult. The number 18 needs company,
    // such as FSK before it or a plus or "er" after it: "18 +" matches with the blank, while "Kids
    // 18 Uhr" and "Kanal 180" do not.
    const struct
    {
        const char *name;
        bool adult;
    } faelle[] = {
        {"FSK 18", true},       {"fsk18 Filme", true}, {"18 +", true},         {"Ab 18+", true},
        {"XXX", true},          {"Sussex", true},      {"Erotik-Kanal", true}, {"Die 18er", true},
        {"Kids 18 Uhr", false}, {"Kanal 180", false},  {"Sport", false},       {"Ü18er", true},
        {"ADULT swim", true},   {"Uncut", true},       {"erwachsene", true},   {"Dokus", false},
    };
    for (const auto &f : faelle)
        EXPECT_EQ(AdultFilter::isAdultName(QString::fromUtf8(f.name)), f.adult) << f.name;

    const QList<VodCategory> kategorien{{u"1"_s, u"Kinder"_s},
                                        {u"2"_s, u"Nachtprogramm"_s, {}, true},
                                        {u"3"_s, u"XXX Welt"_s},
                                        {u"2"_s, u"Nachtprogramm"_s, {}, true}};
    EXPECT_FALSE(AdultFilter::isAdultCategory(kategorien[0]));
    EXPECT_TRUE(AdultFilter::isAdultCategory(kategorien[1])) << "flagged by the provider";
    // Id 2 is listed twice but returned once, and the order is that of first appearance. Its name
    // is harmless, so the flag alone brings it in.
    EXPECT_EQ(AdultFilter::adultCategoryIds(kategorien), (QStringList{"2", "3"}));
}

VodItem kidsFilm(qint64 id, const QString &kategorie, bool adult = false)
{
    VodItem::Fields f;
    f.streamId = id;
    f.title = u"Film %1"_s.arg(id);
    f.categoryId = kategorie;
    f.adult = adult;
    return VodItem(f);
}

TEST(KidsFilter, AChildSeesOnlyRatedFilmsWithinItsLimitInItsCategoriesAndNoAdultOnes)
{
    // The cache is local and installed by pointer, so it has to be uninstalled before the test
    // returns.
    FskCache fsk;
    fsk.putMovie(1, 6);
    fsk.putMovie(2, 16);
    // Looked up without a result, which differs from film 9, which has no entry at all. A child
    // may see neither.
    fsk.putMovie(3, std::nullopt);
    // Rated 0 and so within any limit here; only the adult flag of this film closes it in the
    // table.
    fsk.putMovie(4, 0);
    fsk.putMovie(5, 12);
    FskCache::install(&fsk);

    Profile kind = profil(u"Mia"_s, {}, true);
    // The limit is inclusive: with 12, ratings of 6 and 12 pass and 16 does not.
    kind.maxFsk = 12;
    const Profile erwachsen = profil(u"Jan"_s);
    const struct
    {
        const char *fall;
        VodItem film;
        bool offen;
    } faelle[] = {
        {"rated within the limit", kidsFilm(1, u"7"_s), true},
        {"rated above the limit", kidsFilm(2, u"7"_s), false},
        {"looked up without a rating", kidsFilm(3, u"7"_s), false},
        {"never looked up", kidsFilm(9, u"7"_s), false},
        {"flagged adult", kidsFilm(4, u"7"_s, true), false},
        {"at the limit", kidsFilm(5, u"7"_s), true},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.fall);
        EXPECT_EQ(KidsFilter::mayWatch(kind, f.film), f.offen);
        EXPECT_EQ(KidsFilter::filmPasses(f.film, kind.maxFsk), f.offen);
        EXPECT_TRUE(KidsFilter::mayWatch(erwachsen, f.film)) << "other profiles see every film";
    }
    EXPECT_TRUE(KidsFilter::allowsRating(erwachsen, std::nullopt));
    EXPECT_FALSE(KidsFilter::allowsRating(kind, std::nullopt));

    // Until now the profile had no list for films, and category 7 was open. Once a list exists,
    // only the categories in it are.
    kind.allowed.insert(u"vod"_s, QStringList{u"7"_s});
    EXPECT_TRUE(KidsFilter::mayWatch(kind, kidsFilm(1, u"7"_s)));
    EXPECT_FALSE(KidsFilter::mayWatch(kind, kidsFilm(1, u"8"_s))) << "outside the allowed categories";
    kind.allowed.insert(u"live"_s, QStringList{u"8"_s});
    EXPECT_FALSE(KidsFilter::mayWatch(kind, kidsFilm(1, u"8"_s))) << "another section's categories do not count";
    FskCache::install(nullptr);
}

} // namespace
