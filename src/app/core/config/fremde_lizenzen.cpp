/*
 * Gathers the third-party notices for the licence page. Registration only stores callables in one
 * process-wide list; FremdeLizenzen::alle runs them, so versions, licence texts and translations
 * are fetched when the page asks, in the language it passes. A library's notice is an introduction
 * from the catalogue followed by licence files read from the program's resources. For FFmpeg and
 * libmpv those files are picked from what the engine module reports, through a ranking of licences
 * by strictness. The list is shared without a lock, so registering and reading must not overlap
 * between threads.
 */
#include "core/config/fremde_lizenzen.h"

#include "core/crypto/crypto.h"
#include "core/player/engine_factory.h"
#include "core/player/engine_module.h"
#include "l10n/app_localizations.h"

#include <QFile>
#include <QtGlobal>

#include <nlohmann/json.hpp>
#include <curl/curl.h>
#include <qrencode.h>
#include <unicode/uversion.h>

#include <utility>

namespace tolvek {

namespace {

// The static inside the function is built on first use, so a source can be registered even before
// this file's own globals would exist.
QList<FremdeLizenzen::Quelle> &quellen()
{
    static QList<FremdeLizenzen::Quelle> list;
    return list;
}

// Joins the texts in the order given, with a blank line between them. A name that cannot be opened
// is left out, so the result may be empty.
QString lizenztexte(const QStringList &assets)
{
    QStringList texte;
    for (const QString &name : assets) {
        QFile file(QStringLiteral(":/assets/lizenzen/") + name);
        if (file.open(QIODevice::ReadOnly))
            texte.append(QString::fromUtf8(file.readAll()));
    }
    return texte.join(QStringLiteral("\n\n"));
}

QString zitiert(const QStringList &texte, const L &t)
{
    QStringList out;
    for (const QString &text : texte)
        out.append(t.lizenzZitat(text));
    return out.join(QStringLiteral(", "));
}

// Without an answer from the libraries the notice assumes the strictest licence they are commonly built under.
ReportedLicence unbekannteLizenz()
{
    // Going through reportedLicence gives the assumed licence the same form as a reported one:
    // GPL-2.txt as its text and strictness 3.
    return reportedLicence(QStringLiteral("GPL version 2 or later"));
}

// The blank line is added only when a text was read, so an introduction whose licence has no files
// (strictness 0 or 5) does not end in empty lines.
QString mitText(const QString &einleitung, const QStringList &assets)
{
    const QString text = lizenztexte(assets);
    return text.isEmpty() ? einleitung : einleitung + QStringLiteral("\n\n") + text;
}

} // namespace

void FremdeLizenzen::anmelden(Quelle quelle)
{
    // Duplicates are not detected: a source registered twice shows its notice twice, so
    // fremdeLizenzenAnmelden belongs in the start-up sequence once.
    quellen().append(std::move(quelle));
}

QList<LizenzEintrag> FremdeLizenzen::alle(const L &t)
{
    QList<LizenzEintrag> eintraege;
    // The loop walks the live list, so a source must not call anmelden itself: the append could
    // move the elements under the loop.
    for (const Quelle &quelle : quellen())
        eintraege.append(quelle(t));
    return eintraege;
}

qsizetype FremdeLizenzen::anzahl()
{
    // Counts the sources without running them, so unlike alle it does not load the engine module.
    return quellen().size();
}

// The texts FFmpeg's configure gives its libraries to report.
ReportedLicence reportedLicence(const QString &reported)
{
    const QString text = reported.trimmed();
    // Matching by prefix accepts endings such as "or later". The order of the tests is free,
    // because a text that starts with "LGPL" does not start with "GPL".
    if (text.startsWith(u"LGPL version 2.1"))
        return {text, {QStringLiteral("ffmpeg-LGPL-2.1.txt")}, 1};
    // The LGPL 3 is written as additional permissions on top of the GPL 3, so its text is complete
    // only together with that one.
    if (text.startsWith(u"LGPL version 3"))
        return {text, {QStringLiteral("LGPL-3.txt"), QStringLiteral("GPL-3.txt")}, 2};
    if (text.startsWith(u"GPL version 2"))
        return {text, {QStringLiteral("GPL-2.txt")}, 3};
    if (text.startsWith(u"GPL version 3"))
        return {text, {QStringLiteral("GPL-3.txt")}, 4};
    // There is no text to show here, but the highest rank lets this report win over the others in
    // strictestLicence.
    if (text.startsWith(u"nonfree"))
        return {text, {}, 5};
    // Any other text, the empty one included, ranks 0, and licenceName then shows the reported
    // words themselves.
    return {text, {}, 0};
}

QString licenceName(const ReportedLicence &licence, const L &t)
{
    // The cases repeat the ranks handed out by reportedLicence. A rank added there needs a case
    // here, or the page shows the untranslated report.
    switch (licence.strictness) {
    case 1:
        return t.lizenzNameLgpl21();
    case 2:
        return t.lizenzNameLgpl3();
    case 3:
        return t.lizenzNameGpl2();
    case 4:
        return t.lizenzNameGpl3();
    case 5:
        return t.lizenzNameUnfrei();
    default:
        return licence.reported;
    }
}

ReportedLicence strictestLicence(const QStringList &reported)
{
    ReportedLicence strictest;
    for (const QString &text : reported) {
        const ReportedLicence licence = reportedLicence(text);
        // The first text is taken whatever its rank, so a list of unknown texts still names one of
        // them; later a tie keeps the earlier. Ranks 1, 4, 3 in turn give the licence with rank 4.
        // An empty list gives an empty report with rank 0, which callers have to handle
        // themselves.
        if (strictest.reported.isEmpty() || licence.strictness > strictest.strictness)
            strictest = licence;
    }
    return strictest;
}

// mpv builds with its GPL parts unless configured without them ("-Dgpl=false", formerly "--enable-lgpl").
ReportedLicence mpvLicence(const QString &configuration)
{
    // An empty configuration contains neither mark and therefore counts as a GPL build, with rank
    // 3 and GPL-2.txt.
    const bool ohneGpl =
        configuration.contains(QStringLiteral("gpl=false")) || configuration.contains(QStringLiteral("--enable-lgpl"));
    return reportedLicence(ohneGpl ? QStringLiteral("LGPL version 2.1 or later")
                                   : QStringLiteral("GPL version 2 or later"));
}

void webEngineLizenzAnmelden()
{
    static bool angemeldet = false;
    // exchange returns the old value: the first call gets false and registers, a second one gets
    // true and leaves.
    if (std::exchange(angemeldet, true))
        return;
    FremdeLizenzen::anmelden([](const L &t) {
        return LizenzEintrag{{QStringLiteral("Qt WebEngine"), QStringLiteral("Chromium")},
                             mitText(t.lizenzWebEngine(), {QStringLiteral("LGPL-3.txt"), QStringLiteral("GPL-3.txt"),
                                                           QStringLiteral("chromium-BSD-3-Clause.txt")})};
    });
}

LinkedMediaLibraries linkedMediaLibraries()
{
    // The initialiser of a local static runs once, and other threads wait for it. An empty answer
    // is kept as well, so a module that failed to load is not tried again in this process.
    static const LinkedMediaLibraries known = [] {
        EngineFactory::prepareProcess();
        const EngineModuleApi *api = EngineModule::process().api();
        return api ? api->mediaLibraries() : LinkedMediaLibraries{};
    }();
    return known;
}

void fremdeLizenzenAnmelden()
{
    FremdeLizenzen::anmelden([](const L &t) {
        const LinkedMediaLibraries media = linkedMediaLibraries();
        // An empty list has to be caught before strictestLicence, which would return rank 0
        // without any licence text. The notice then carries the assumed licence, while the quoted
        // report reads as unknown.
        const ReportedLicence licence =
            media.ffmpegLicences.isEmpty() ? unbekannteLizenz() : strictestLicence(media.ffmpegLicences);
        return LizenzEintrag{
            {QStringLiteral("FFmpeg")},
            mitText(
                t.lizenzFfmpeg(media.ffmpegVersion.isEmpty() ? t.lizenzUnbekannt() : media.ffmpegVersion,
                               media.ffmpegLicences.isEmpty() ? t.lizenzUnbekannt() : zitiert(media.ffmpegLicences, t),
                               licenceName(licence, t)),
                licence.assets)};
    });
    FremdeLizenzen::anmelden([](const L &t) {
        const LinkedMediaLibraries media = linkedMediaLibraries();
        // The licence is worked out even from an empty configuration; the notice then says that
        // the build is unknown and names the GPL.
        const ReportedLicence licence = mpvLicence(media.mpvConfiguration);
        const QString aufbau =
            media.mpvConfiguration.isEmpty() ? t.lizenzMpvAufbauUnbekannt() : zitiert({media.mpvConfiguration}, t);
        return LizenzEintrag{
            {QStringLiteral("libmpv"), QStringLiteral("FFmpeg (libmpv)")},
            mitText(t.lizenzMpv(media.mpvVersion.isEmpty() ? QStringLiteral("libmpv") : media.mpvVersion,
                                media.mpvClientApi.isEmpty() ? t.lizenzUnbekannt() : media.mpvClientApi, aufbau,
                                licenceName(licence, t)),
                    licence.assets)};
    });
    FremdeLizenzen::anmelden([](const L &t) {
        // qVersion gives the version of the Qt loaded at run time, which may be newer than the
        // headers used for the build.
        return LizenzEintrag{{QStringLiteral("Qt")},
                             mitText(t.lizenzQt(QString::fromLatin1(qVersion())),
                                     {QStringLiteral("LGPL-3.txt"), QStringLiteral("GPL-3.txt")})};
    });
    FremdeLizenzen::anmelden([](const L &t) {
        // The version macro must expand to a string literal, because QStringLiteral works on it at
        // compile time. The same holds for the other TOLVEK_ versions below.
        return LizenzEintrag{
            {QStringLiteral("QCoro")},
            mitText(t.lizenzQcoro(QStringLiteral(TOLVEK_QCORO_VERSION)), {QStringLiteral("qcoro-MIT.txt")})};
    });
    FremdeLizenzen::anmelden([](const L &t) {
        return LizenzEintrag{{QStringLiteral("OpenSSL")},
                             mitText(t.lizenzOpenssl(crypto::openSslVersion()), {QStringLiteral("Apache-2.0.txt")})};
    });
    FremdeLizenzen::anmelden([](const L &t) {
        // The library consists of headers only, so its macros name exactly the code compiled in.
        // The numbers 3, 11 and 2 would give "3.11.2".
        const QString version = QStringLiteral("%1.%2.%3")
                                    .arg(NLOHMANN_JSON_VERSION_MAJOR)
                                    .arg(NLOHMANN_JSON_VERSION_MINOR)
                                    .arg(NLOHMANN_JSON_VERSION_PATCH);
        return LizenzEintrag{{QStringLiteral("JSON for Modern C++")},
                             mitText(t.lizenzJson(version), {QStringLiteral("nlohmann-json-MIT.txt")})};
    });
    FremdeLizenzen::anmelden([](const L &t) {
        return LizenzEintrag{{QStringLiteral("QtKeychain")},
                             mitText(t.lizenzQtkeychain(QStringLiteral(TOLVEK_QTKEYCHAIN_VERSION)),
                                     {QStringLiteral("qtkeychain-BSD-2-Clause.txt")})};
    });
    FremdeLizenzen::anmelden([](const L &t) {
        UVersionInfo version;
        u_getVersion(version);
        // ICU writes into a buffer of the caller; the constant is its own limit for a dotted
        // version with the closing zero.
        char text[U_MAX_VERSION_STRING_LENGTH] = {};
        u_versionToString(version, text);
        return LizenzEintrag{{QStringLiteral("ICU")},
                             mitText(t.lizenzIcu(QString::fromLatin1(text)), {QStringLiteral("icu-MIT.txt")})};
    });
    FremdeLizenzen::anmelden([](const L &t) {
        return LizenzEintrag{
            {QStringLiteral("simdjson")},
            mitText(t.lizenzSimdjson(QStringLiteral(TOLVEK_SIMDJSON_VERSION)), {QStringLiteral("Apache-2.0.txt")})};
    });
    FremdeLizenzen::anmelden([](const L &t) {
        // libqrencode is under the LGPL 2.1 too, so it shares the licence file with FFmpeg.
        return LizenzEintrag{{QStringLiteral("libqrencode")},
                             mitText(t.lizenzQrencode(QString::fromLatin1(QRcode_APIVersionString())),
                                     {QStringLiteral("ffmpeg-LGPL-2.1.txt")})};
    });
    FremdeLizenzen::anmelden([](const L &t) {
        // The version built against: asking the library would load it and its thirty libraries.
        return LizenzEintrag{{QStringLiteral("libcurl")},
                             mitText(t.lizenzCurl(QStringLiteral(LIBCURL_VERSION)), {QStringLiteral("curl.txt")})};
    });
    FremdeLizenzen::anmelden([](const L &t) {
        // The program links it to prepare the fonts before the first window; the version it was built against.
        return LizenzEintrag{{QStringLiteral("Fontconfig")},
                             mitText(t.lizenzFontconfig(QStringLiteral(TOLVEK_FONTCONFIG_VERSION)),
                                     {QStringLiteral("fontconfig-MIT.txt")})};
    });
    FremdeLizenzen::anmelden([](const L &t) {
        return LizenzEintrag{{QStringLiteral("Material Icons")},
                             mitText(t.lizenzMaterialIcons(), {QStringLiteral("Apache-2.0.txt")})};
    });
    FremdeLizenzen::anmelden([](const L &t) {
        // The whole text comes from the catalogue, so no licence file is appended.
        return LizenzEintrag{{t.lizenzSportdatenTitel()}, t.lizenzSportdaten()};
    });
    // The catalogue goes unused, so this wording is the same in every language.
    FremdeLizenzen::anmelden([](const L &) {
        // The film-metadata service's attribution, in the words its terms of use prescribe.
        return LizenzEintrag{{QStringLiteral("TMDB")},
                             QStringLiteral("This product uses the TMDB API but is not endorsed or certified by "
                                            "TMDB.\n\nThe Movie Database (TMDB)")};
    });
    FremdeLizenzen::anmelden([](const L &t) { return LizenzEintrag{{t.lizenzMarkenTitel()}, t.lizenzMarken()}; });
}

} // namespace tolvek
