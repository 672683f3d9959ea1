#include "core/config/fremde_lizenzen.h"

#include <QFile>
#include <QtGlobal>

#include <mpv/client.h>
#include <nlohmann/json.hpp>
#include <openssl/crypto.h>
extern "C" {
#include <libavutil/avutil.h>
}

namespace tolvek {

namespace {

QList<FremdeLizenzen::Quelle> &quellen()
{
    static QList<FremdeLizenzen::Quelle> list;
    return list;
}

QString ffmpegLizenztext()
{
    QFile file(QStringLiteral(":/assets/lizenzen/ffmpeg-LGPL-2.1.txt"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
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

void fremdeLizenzenAnmelden()
{
    FremdeLizenzen::anmelden([] {
        return LizenzEintrag{
            {QStringLiteral("FFmpeg")},
            QStringLiteral("Tolvek nutzt FFmpeg %1 (libavcodec, libavformat, libavutil, libswresample und weitere) "
                           "als getrennte, dynamisch gebundene Bibliotheken des Systems, die durch eine andere "
                           "Version ersetzt werden koennen. FFmpeg steht unter der GNU Lesser General Public "
                           "License 2.1 oder spaeter; der Quelltext ist beim FFmpeg-Projekt (https://ffmpeg.org) "
                           "erhaeltlich.\n\n")
                    .arg(QString::fromUtf8(av_version_info())) +
                ffmpegLizenztext()};
    });
    FremdeLizenzen::anmelden([] {
        const unsigned long api = mpv_client_api_version();
        return LizenzEintrag{
            {QStringLiteral("libmpv"), QStringLiteral("FFmpeg (libmpv)")},
            QStringLiteral("Tolvek nutzt libmpv (Client-API %1.%2) als getrennte, dynamisch gebundene Bibliothek des "
                           "Systems unter der GNU Lesser General Public License 2.1 oder spaeter. libmpv verwendet "
                           "FFmpeg (LGPL 2.1 oder spaeter) und weitere Bibliotheken mit eigenen Lizenzen. Quelltext: "
                           "https://mpv.io und https://ffmpeg.org.")
                .arg(api >> 16)
                .arg(api & 0xffff)};
    });
    FremdeLizenzen::anmelden([] {
        return LizenzEintrag{
            {QStringLiteral("Qt")},
            QStringLiteral("Tolvek nutzt Qt %1 als dynamisch gebundene Bibliotheken unter der GNU Lesser General "
                           "Public License 3. Quelltext: https://www.qt.io.")
                .arg(QString::fromLatin1(qVersion()))};
    });
    FremdeLizenzen::anmelden([] {
        return LizenzEintrag{{QStringLiteral("QCoro")},
                             QStringLiteral("Tolvek nutzt QCoro %1 unter der MIT-Lizenz.")
                                 .arg(QStringLiteral(TOLVEK_QCORO_VERSION))};
    });
    FremdeLizenzen::anmelden([] {
        return LizenzEintrag{{QStringLiteral("OpenSSL")},
                             QStringLiteral("Tolvek nutzt %1 unter der Apache License 2.0.")
                                 .arg(QString::fromLatin1(OpenSSL_version(OPENSSL_VERSION)))};
    });
    FremdeLizenzen::anmelden([] {
        return LizenzEintrag{{QStringLiteral("JSON for Modern C++")},
                             QStringLiteral("Tolvek nutzt JSON for Modern C++ %1.%2.%3 von Niels Lohmann unter der "
                                            "MIT-Lizenz.")
                                 .arg(NLOHMANN_JSON_VERSION_MAJOR)
                                 .arg(NLOHMANN_JSON_VERSION_MINOR)
                                 .arg(NLOHMANN_JSON_VERSION_PATCH)};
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
