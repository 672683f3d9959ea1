/*
 * Checks the notices for third-party software: which licence text fits what a library reports,
 * which entries are registered and how they read in each language. A reported licence is turned
 * into a ReportedLicence with a rank and the names of its embedded texts, and the notices are
 * built from these. The registry is shared by the process, so the tests note its size first and
 * look only at the entries added after it.
 */
#include "core/config/fremde_lizenzen.h"
#include "core/player/engine_module.h"
#include "features/shared/trailer_web_modul.h"
#include "l10n/app_localizations.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace tolvek;
using namespace Qt::StringLiterals;

namespace {

// Reads a text from the resources built into the program. A missing one gives an empty string,
// which is how the tests notice that it was not shipped.
QString asset(const QString &name)
{
    QFile file(QStringLiteral(":/assets/lizenzen/") + name);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

TEST(FremdeLizenzen, ReportedLicencesGetTheirOwnTexts)
{
    struct Case
    {
        const char *reported;
        const char *firstTextStart; ///< nullptr: no text fits
        // The rank by which the strictest licence is chosen: from 1 for LGPL 2.1 up to 5 for
        // nonfree, with 0 for a text that is not recognised.
        int strictness;
    };
    const Case cases[] = {
        {"LGPL version 2.1 or later",
         "                  GNU LESSER GENERAL PUBLIC LICENSE\n                       Version 2.1", 1},
        {"LGPL version 3 or later",
         "                   GNU LESSER GENERAL PUBLIC LICENSE\n                       Version 3", 2},
        {"GPL version 2 or later", "                    GNU GENERAL PUBLIC LICENSE\n                       Version 2",
         3},
        {"GPL version 3 or later", "                    GNU GENERAL PUBLIC LICENSE\n                       Version 3",
         4},
        {"nonfree and unredistributable", nullptr, 5},
        {"something else", nullptr, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reported);
        const ReportedLicence licence = reportedLicence(QString::fromLatin1(c.reported));
        EXPECT_EQ(licence.strictness, c.strictness);
        // Named in the user's language; a licence not known by what it reports.
        EXPECT_FALSE(licenceName(licence, LEn()).isEmpty());
        // An unrecognised licence is shown exactly as reported, so English and German agree for
        // rank 0 and differ for the others.
        EXPECT_EQ(licenceName(licence, LEn()) == licenceName(licence, LDe()), c.strictness == 0);
        if (c.strictness == 0) {
            EXPECT_EQ(licenceName(licence, LDe()), QString::fromLatin1(c.reported));
        }
        // Nonfree is recognised and has a rank, yet no text belongs to it; the checks on texts
        // below would have nothing to read.
        if (!c.firstTextStart) {
            EXPECT_TRUE(licence.assets.isEmpty());
            continue;
        }
        ASSERT_FALSE(licence.assets.isEmpty());
        for (const QString &name : licence.assets)
            EXPECT_FALSE(asset(name).isEmpty()) << name.toStdString() << " is shipped";
        EXPECT_TRUE(asset(licence.assets.first()).startsWith(QString::fromLatin1(c.firstTextStart)));
    }

    // The highest rank decides: 1 and 3 give 3.
    EXPECT_EQ(strictestLicence({"LGPL version 2.1 or later", "GPL version 2 or later"}).strictness, 3)
        << "one GPL library makes the whole GPL";
    // mpv's licence is derived from its configure line. Without a switch it is the GPL, rank 3;
    // -Dgpl=false, or --enable-lgpl in the older build, brings it down to rank 1.
    EXPECT_EQ(mpvLicence(QStringLiteral("meson configure build -Dprefix=/usr")).strictness, 3) << "mpv's default";
    EXPECT_EQ(mpvLicence(QStringLiteral("meson configure build -Dgpl=false")).strictness, 1);
    EXPECT_EQ(mpvLicence(QStringLiteral("./waf configure --enable-lgpl")).strictness, 1);
}

// What the notices say about the media libraries comes from the libraries of this machine, with the text of
// the licence they report; every other linked library with a notice duty is named with its text.
TEST(FremdeLizenzen, NoticesStateWhatThisBuildLinks)
{
    // Another test may have loaded the engine already, so the state is compared with the one
    // before instead of being expected to be false.
    const bool engineTried = EngineModule::process().tried();
    const qsizetype before = FremdeLizenzen::anzahl();
    fremdeLizenzenAnmelden();
    EXPECT_EQ(EngineModule::process().tried(), engineTried) << "registering the notices loads no media library";

    const LinkedMediaLibraries media = linkedMediaLibraries();
    // An assertion, because the first licence in the list is read further down.
    ASSERT_FALSE(media.ffmpegLicences.isEmpty()) << EngineModule::process().error().toStdString();
    EXPECT_TRUE(media.mpvVersion.startsWith(QStringLiteral("mpv "))) << media.mpvVersion.toStdString();
    EXPECT_FALSE(media.mpvClientApi.isEmpty());

    const QList<LizenzEintrag> all = FremdeLizenzen::alle(LEn()).mid(before);
    QStringList names;
    for (const LizenzEintrag &e : all)
        names.append(e.pakete.first());
    // The order is part of the check, since the entries are addressed by index below: 0 and 1 are
    // the media libraries, 2 to 12 carry a licence text, and the last three are plain notices.
    EXPECT_EQ(names, (QStringList{"FFmpeg", "libmpv", "Qt", "QCoro", "OpenSSL", "JSON for Modern C++", "QtKeychain",
                                  "ICU", "simdjson", "libqrencode", "libcurl", "Fontconfig", "Material Icons",
                                  "Sports data", "TMDB", "Trademarks"}));
    ASSERT_EQ(all.size(), names.size());

    // FFmpeg consists of several libraries that may report different licences; the strictest one
    // decides which text is shown.
    const ReportedLicence ffmpeg = strictestLicence(media.ffmpegLicences);
    ASSERT_FALSE(ffmpeg.assets.isEmpty()) << "this build's FFmpeg reports a licence it may be shipped under";
    EXPECT_TRUE(all[0].text.contains(media.ffmpegVersion));
    EXPECT_TRUE(all[0].text.contains(media.ffmpegLicences.first()));
    EXPECT_TRUE(all[0].text.contains(asset(ffmpeg.assets.first())));
    // Ranks from 3 on are the GPL. The search is case-sensitive and looks for the upper-case word
    // in the LGPL's title.
    if (ffmpeg.strictness >= 3) {
        EXPECT_FALSE(all[0].text.contains(QStringLiteral("LESSER"))) << "a GPL build shows the GPL, not the LGPL";
    }

    EXPECT_TRUE(all[1].text.contains(media.mpvVersion));
    EXPECT_TRUE(all[1].text.contains(asset(mpvLicence(media.mpvConfiguration).assets.first())));
    // These licences share no common title, so a phrase typical of one of the four kinds of text
    // is enough.
    for (qsizetype i = 2; i < 13; ++i)
        EXPECT_TRUE(all[i].text.contains(QStringLiteral("Permission")) ||
                    all[i].text.contains(QStringLiteral("Redistribution")) ||
                    all[i].text.contains(QStringLiteral("Apache License")) ||
                    all[i].text.contains(QStringLiteral("GNU LESSER GENERAL PUBLIC LICENSE")))
            << names[i].toStdString() << " carries its licence text";
}

// Each language has its own notices around the same licence texts: the German ones keep their umlauts.
TEST(FremdeLizenzen, EveryLanguageGetsItsOwnNoticesAroundTheSameTexts)
{
    const qsizetype before = FremdeLizenzen::anzahl();
    fremdeLizenzenAnmelden();
    // The same registered entries are built twice, once per language, so equal indices belong to
    // the same package.
    const QList<LizenzEintrag> en = FremdeLizenzen::alle(LEn()).mid(before);
    const QList<LizenzEintrag> de = FremdeLizenzen::alle(LDe()).mid(before);
    ASSERT_EQ(en.size(), de.size());
    for (qsizetype i = 0; i < en.size(); ++i) {
        // The part before the first blank line is the app's own notice and gets translated. What
        // follows is the licence text, which must be identical in both languages.
        const QString englisch = en[i].text.section(u"\n\n"_s, 0, 0);
        const QString deutsch = de[i].text.section(u"\n\n"_s, 0, 0);
        // The TMDB notice is left out of the comparison, so it may read the same in both
        // languages.
        if (en[i].pakete.first() != u"TMDB"_s) {
            EXPECT_NE(englisch, deutsch) << en[i].pakete.first().toStdString();
        }
        EXPECT_EQ(en[i].text.section(u"\n\n"_s, 1), de[i].text.section(u"\n\n"_s, 1))
            << en[i].pakete.first().toStdString() << ": the licence texts stay as written";
        // Spellings that replace an umlaut or ß by plain letters, such as fuer for für, must not
        // appear in the German notices.
        for (const char *umschrieben : {"spaeter", "fuer", "massgeblich", "erhaeltlich", "unveraendert"})
            EXPECT_FALSE(deutsch.contains(QLatin1String(umschrieben))) << umschrieben;
    }
    EXPECT_TRUE(de[0].text.contains(u"maßgeblich"_s));
    EXPECT_TRUE(en[0].text.contains(u"what applies is"_s));
}

// Where the trailer module is built, its web engine is named with its licences.
TEST(FremdeLizenzen, TheTrailerModuleBringsTheNoticeOfItsWebEngine)
{
    const qsizetype before = FremdeLizenzen::anzahl();
    // Installed twice on purpose: the second call must not register the notice again.
    installiereTrailerWebModul();
    installiereTrailerWebModul();
    const QList<LizenzEintrag> added = FremdeLizenzen::alle(LEn()).mid(before);
    ASSERT_EQ(added.size(), 1) << "one notice, however often the module is installed";
    // One entry can name several packages; here both stand over the same text.
    EXPECT_EQ(added[0].pakete, QStringList({"Qt WebEngine", "Chromium"}));
    EXPECT_TRUE(added[0].text.contains(QStringLiteral("GNU LESSER GENERAL PUBLIC LICENSE")));
    EXPECT_TRUE(added[0].text.contains(QStringLiteral("The Chromium Authors")));
}

} // namespace
