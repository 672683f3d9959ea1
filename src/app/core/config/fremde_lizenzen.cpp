#include "core/config/fremde_lizenzen.h"

#include "core/crypto/crypto.h"
#include "core/player/engine_factory.h"
#include "core/player/engine_module.h"

#include <QFile>
#include <QtGlobal>

#include <nlohmann/json.hpp>
#include <curl/curl.h>
#include <qrencode.h>
#include <unicode/uversion.h>

#include <utility>

namespace tolvek {

namespace {

QList<FremdeLizenzen::Quelle> &quellen()
{
    static QList<FremdeLizenzen::Quelle> list;
    return list;
}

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

QString zitiert(const QStringList &texte)
{
    QStringList out;
    for (const QString &text : texte)
        out.append(QStringLiteral("\u201E%1\u201C").arg(text));
    return out.join(QStringLiteral(", "));
}

QString unbekannt()
{
    return QStringLiteral("unbekannt (Medien-Engine nicht geladen)");
}

// Without an answer from the libraries the notice assumes the strictest licence they are commonly built under.
ReportedLicence unbekannteLizenz()
{
    return reportedLicence(QStringLiteral("GPL version 2 or later"));
}

QString mitText(const QString &einleitung, const QStringList &assets)
{
    const QString text = lizenztexte(assets);
    return text.isEmpty() ? einleitung : einleitung + QStringLiteral("\n\n") + text;
}

} // namespace

void FremdeLizenzen::anmelden(Quelle quelle)
{
    quellen().append(std::move(quelle));
}

QList<LizenzEintrag> FremdeLizenzen::alle()
{
    QList<LizenzEintrag> eintraege;
    for (const Quelle &quelle : quellen())
        eintraege.append(quelle());
    return eintraege;
}

qsizetype FremdeLizenzen::anzahl()
{
    return quellen().size();
}

// The texts FFmpeg's configure gives its libraries to report.
ReportedLicence reportedLicence(const QString &reported)
{
    const QString text = reported.trimmed();
    if (text.startsWith(u"LGPL version 2.1"))
        return {QStringLiteral("GNU Lesser General Public License, Version 2.1 oder spaeter"),
                {QStringLiteral("ffmpeg-LGPL-2.1.txt")},
                1};
    if (text.startsWith(u"LGPL version 3"))
        return {QStringLiteral("GNU Lesser General Public License, Version 3 oder spaeter"),
                {QStringLiteral("LGPL-3.txt"), QStringLiteral("GPL-3.txt")},
                2};
    if (text.startsWith(u"GPL version 2"))
        return {QStringLiteral("GNU General Public License, Version 2 oder spaeter"), {QStringLiteral("GPL-2.txt")}, 3};
    if (text.startsWith(u"GPL version 3"))
        return {QStringLiteral("GNU General Public License, Version 3 oder spaeter"), {QStringLiteral("GPL-3.txt")}, 4};
    if (text.startsWith(u"nonfree"))
        return {QStringLiteral("keine freie Lizenz, dieser Aufbau darf nicht weitergegeben werden"), {}, 5};
    return {text, {}, 0};
}

ReportedLicence strictestLicence(const QStringList &reported)
{
    ReportedLicence strictest;
    for (const QString &text : reported) {
        const ReportedLicence licence = reportedLicence(text);
        if (strictest.name.isEmpty() || licence.strictness > strictest.strictness)
            strictest = licence;
    }
    return strictest;
}

// mpv builds with its GPL parts unless configured without them ("-Dgpl=false", formerly "--enable-lgpl").
ReportedLicence mpvLicence(const QString &configuration)
{
    const bool ohneGpl =
        configuration.contains(QStringLiteral("gpl=false")) || configuration.contains(QStringLiteral("--enable-lgpl"));
    return reportedLicence(ohneGpl ? QStringLiteral("LGPL version 2.1 or later")
                                   : QStringLiteral("GPL version 2 or later"));
}

void webEngineLizenzAnmelden()
{
    static bool angemeldet = false;
    if (std::exchange(angemeldet, true))
        return;
    FremdeLizenzen::anmelden([] {
        return LizenzEintrag{
            {QStringLiteral("Qt WebEngine"), QStringLiteral("Chromium")},
            mitText(QStringLiteral("Das Trailer-Modul von Tolvek nutzt Qt WebEngine des Systems und das darin "
                                   "enthaltene Chromium als getrennte, dynamisch gebundene Bibliotheken. Qt WebEngine "
                                   "steht unter der GNU Lesser General Public License 3; es folgen ihr Text und der "
                                   "der GNU General Public License 3, auf der sie aufbaut, danach die BSD-Lizenz von "
                                   "Chromium. Die Lizenzen der weiteren Bibliotheken in Chromium kommen mit den "
                                   "Paketen des Systems. Quelltext: https://www.qt.io und https://www.chromium.org."),
                    {QStringLiteral("LGPL-3.txt"), QStringLiteral("GPL-3.txt"),
                     QStringLiteral("chromium-BSD-3-Clause.txt")})};
    });
}

LinkedMediaLibraries linkedMediaLibraries()
{
    static const LinkedMediaLibraries known = [] {
        EngineFactory::prepareProcess();
        const EngineModuleApi *api = EngineModule::process().api();
        return api ? api->mediaLibraries() : LinkedMediaLibraries{};
    }();
    return known;
}

void fremdeLizenzenAnmelden()
{
    FremdeLizenzen::anmelden([] {
        const LinkedMediaLibraries media = linkedMediaLibraries();
        const ReportedLicence licence =
            media.ffmpegLicences.isEmpty() ? unbekannteLizenz() : strictestLicence(media.ffmpegLicences);
        return LizenzEintrag{
            {QStringLiteral("FFmpeg")},
            mitText(QStringLiteral("Tolvek nutzt FFmpeg %1 des Systems (libavcodec, libavformat, libavutil, "
                                   "libswresample und weitere) als getrennte, dynamisch gebundene Bibliotheken, "
                                   "unveraendert und durch eine andere Version ersetzbar. Sie melden als Lizenz %2; "
                                   "massgeblich ist: %3. Der vollstaendige Quelltext dieser Version ist beim "
                                   "FFmpeg-Projekt (https://ffmpeg.org) und bei der Distribution des Systems "
                                   "erhaeltlich.")
                        .arg(media.ffmpegVersion.isEmpty() ? unbekannt() : media.ffmpegVersion,
                             media.ffmpegLicences.isEmpty() ? unbekannt() : zitiert(media.ffmpegLicences),
                             licence.name),
                    licence.assets)};
    });
    FremdeLizenzen::anmelden([] {
        const LinkedMediaLibraries media = linkedMediaLibraries();
        const ReportedLicence licence = mpvLicence(media.mpvConfiguration);
        const QString aufbau = media.mpvConfiguration.isEmpty() ? QStringLiteral("unbekannt, also mit GPL-Teilen")
                                                                : zitiert({media.mpvConfiguration});
        return LizenzEintrag{
            {QStringLiteral("libmpv"), QStringLiteral("FFmpeg (libmpv)")},
            mitText(QStringLiteral("Tolvek nutzt %1 (Client-API %2) des Systems als getrennte, dynamisch gebundene "
                                   "Bibliothek. Aufbau laut libmpv: %3; libmpv steht damit unter der %4. libmpv "
                                   "verwendet das oben genannte FFmpeg des Systems und weitere Bibliotheken, deren "
                                   "Lizenzen mit den Paketen des Systems kommen. Quelltext: https://mpv.io und "
                                   "https://ffmpeg.org.")
                        .arg(media.mpvVersion.isEmpty() ? QStringLiteral("libmpv") : media.mpvVersion,
                             media.mpvClientApi.isEmpty() ? unbekannt() : media.mpvClientApi, aufbau, licence.name),
                    licence.assets)};
    });
    FremdeLizenzen::anmelden([] {
        return LizenzEintrag{
            {QStringLiteral("Qt")},
            mitText(QStringLiteral("Tolvek nutzt Qt %1 als dynamisch gebundene Bibliotheken unter der GNU Lesser "
                                   "General Public License 3; es folgen ihr Text und der der GNU General Public "
                                   "License 3, auf der sie aufbaut. Quelltext: https://www.qt.io.")
                        .arg(QString::fromLatin1(qVersion())),
                    {QStringLiteral("LGPL-3.txt"), QStringLiteral("GPL-3.txt")})};
    });
    FremdeLizenzen::anmelden([] {
        return LizenzEintrag{
            {QStringLiteral("QCoro")},
            mitText(
                QStringLiteral("Tolvek nutzt QCoro %1 unter der MIT-Lizenz:").arg(QStringLiteral(TOLVEK_QCORO_VERSION)),
                {QStringLiteral("qcoro-MIT.txt")})};
    });
    FremdeLizenzen::anmelden([] {
        return LizenzEintrag{
            {QStringLiteral("OpenSSL")},
            mitText(QStringLiteral("Tolvek nutzt %1 (Copyright 1995-2020 The OpenSSL Project Authors) unter der "
                                   "Apache License 2.0:")
                        .arg(crypto::openSslVersion()),
                    {QStringLiteral("Apache-2.0.txt")})};
    });
    FremdeLizenzen::anmelden([] {
        return LizenzEintrag{{QStringLiteral("JSON for Modern C++")},
                             mitText(QStringLiteral("Tolvek nutzt JSON for Modern C++ %1.%2.%3 unter der MIT-Lizenz:")
                                         .arg(NLOHMANN_JSON_VERSION_MAJOR)
                                         .arg(NLOHMANN_JSON_VERSION_MINOR)
                                         .arg(NLOHMANN_JSON_VERSION_PATCH),
                                     {QStringLiteral("nlohmann-json-MIT.txt")})};
    });
    FremdeLizenzen::anmelden([] {
        return LizenzEintrag{{QStringLiteral("QtKeychain")},
                             mitText(QStringLiteral("Tolvek nutzt QtKeychain %1 fuer den Schluesselbund unter der "
                                                    "BSD-Lizenz mit zwei Klauseln:")
                                         .arg(QStringLiteral(TOLVEK_QTKEYCHAIN_VERSION)),
                                     {QStringLiteral("qtkeychain-BSD-2-Clause.txt")})};
    });
    FremdeLizenzen::anmelden([] {
        UVersionInfo version;
        u_getVersion(version);
        char text[U_MAX_VERSION_STRING_LENGTH] = {};
        u_versionToString(version, text);
        return LizenzEintrag{{QStringLiteral("ICU")},
                             mitText(QStringLiteral("Tolvek nutzt ICU %1 fuer die Mehrzahlformen der Texte unter der "
                                                    "Unicode-Lizenz:")
                                         .arg(QString::fromLatin1(text)),
                                     {QStringLiteral("icu-MIT.txt")})};
    });
    FremdeLizenzen::anmelden([] {
        return LizenzEintrag{
            {QStringLiteral("simdjson")},
            mitText(QStringLiteral("Tolvek nutzt simdjson %1 (Copyright 2019-2020 Daniel Lemire und Geoff Langdale; "
                                   "mit Teilen von Florian Loitsch unter der MIT-Lizenz, siehe JSON for Modern C++) "
                                   "unter der Apache License 2.0:")
                        .arg(QStringLiteral(TOLVEK_SIMDJSON_VERSION)),
                    {QStringLiteral("Apache-2.0.txt")})};
    });
    FremdeLizenzen::anmelden([] {
        return LizenzEintrag{
            {QStringLiteral("libqrencode")},
            mitText(QStringLiteral("Tolvek nutzt libqrencode %1 (Copyright 2006-2017 Kentaro Fukuchi) fuer die "
                                   "QR-Codes der Kopplung als getrennte, dynamisch gebundene Bibliothek unter der GNU "
                                   "Lesser General Public License, Version 2.1 oder spaeter. Quelltext: "
                                   "https://fukuchi.org/works/qrencode/.")
                        .arg(QString::fromLatin1(QRcode_APIVersionString())),
                    {QStringLiteral("ffmpeg-LGPL-2.1.txt")})};
    });
    FremdeLizenzen::anmelden([] {
        return LizenzEintrag{
            {QStringLiteral("libcurl")},
            mitText(QStringLiteral("Tolvek nutzt libcurl %1 (Copyright 1996-2022 Daniel Stenberg und Mitwirkende) fuer "
                                   "die Ordnerlisten von FTP-Quellen der privaten Mediathek unter der curl-Lizenz:")
                        // The version built against: asking the library would load it and its thirty libraries.
                        .arg(QStringLiteral(LIBCURL_VERSION)),
                    {QStringLiteral("curl.txt")})};
    });
    FremdeLizenzen::anmelden([] {
        return LizenzEintrag{
            {QStringLiteral("Material Icons")},
            mitText(QStringLiteral("Die Profilbilder und einige Symbole stammen aus den Material Icons (Copyright "
                                   "2014-2020 Material Design Authors; als Auszug der Schrift MaterialIcons-Regular "
                                   "1.017) unter der Apache License 2.0:"),
                    {QStringLiteral("Apache-2.0.txt")})};
    });
    FremdeLizenzen::anmelden([] {
        return LizenzEintrag{
            {QStringLiteral("Sportdaten")},
            QStringLiteral("Spielplaene und Ergebnisse des Sportfuehrers stammen von TheSportsDB und OpenLigaDB "
                           "(Open Database License 1.0). Die Daten werden auf dem Server des Herstellers "
                           "gesammelt und von dort geliefert; Tolvek fragt keine dieser Quellen selbst.")};
    });
    FremdeLizenzen::anmelden([] {
        return LizenzEintrag{{QStringLiteral("TMDB")},
                             QStringLiteral("This product uses the TMDB API but is not endorsed or certified by "
                                            "TMDB.\n\nThe Movie Database (TMDB)")};
    });
    FremdeLizenzen::anmelden([] {
        return LizenzEintrag{
            {QStringLiteral("Marken")},
            QStringLiteral("Dolby, Dolby Digital, Dolby Digital Plus, Dolby TrueHD, Dolby Atmos, DTS, Android, "
                           "Android TV und Windows sind Marken ihrer Inhaber. Tolvek ist mit keinem von ihnen "
                           "verbunden und nennt die Namen nur, um Tonformate und Plattformen zu beschreiben. Die "
                           "Tonformate AC-3, E-AC-3, TrueHD und DCA werden von den enthaltenen quelloffenen "
                           "Bibliotheken decodiert.")};
    });
}

} // namespace tolvek
