// Every library that a shipped program or module links directly is named on the licence page.

#include "core/config/fremde_lizenzen.h"
#include "l10n/app_localizations.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

#include <optional>

using namespace tolvek;
using namespace Qt::StringLiterals;

namespace {

// The files the package installs that the dynamic linker loads: the program, the application library and the
// modules beside it.
QStringList gelieferteDateien()
{
    QStringList dateien{QStringLiteral(TOLVEK_PROGRAM), QStringLiteral(TOLVEK_APP_LIBRARY),
                        QStringLiteral(TOLVEK_ENGINE_LIBRARY)};
#ifdef TOLVEK_TRAILER_LIBRARY
    dateien << QStringLiteral(TOLVEK_TRAILER_LIBRARY);
#endif
#ifdef TOLVEK_RECORDER_LIBRARY
    dateien << QStringLiteral(TOLVEK_RECORDER_LIBRARY);
#endif
    return dateien;
}

// The libraries `datei` names as needed in its dynamic section.
QStringList benoetigt(const QString &datei)
{
    QProcess readelf;
    readelf.start(u"readelf"_s, {u"-d"_s, u"-W"_s, datei});
    if (!readelf.waitForFinished(30'000) || readelf.exitCode() != 0) {
        ADD_FAILURE() << "readelf -d " << datei.toStdString() << ": " << readelf.readAllStandardError().toStdString();
        return {};
    }
    static const QRegularExpression needed(u"\\(NEEDED\\)\\s+Shared library: \\[([^\\]]+)\\]"_s);
    QStringList namen;
    for (auto it = needed.globalMatch(QString::fromUtf8(readelf.readAllStandardOutput())); it.hasNext();)
        namen << it.next().captured(1);
    return namen;
}

// The notice that names a library, by the start of its file name; empty for the system's C and C++ runtime, which
// every system brings and no notice of a program names.
std::optional<QString> hinweisFuer(const QString &bibliothek)
{
    static const QList<std::pair<QString, QString>> tabelle{
        {u"libQt6WebEngine"_s, u"Qt WebEngine"_s},
        {u"libQt6"_s, u"Qt"_s},
        {u"libqt6keychain"_s, u"QtKeychain"_s},
        {u"libQCoro6"_s, u"QCoro"_s},
        {u"libmpv"_s, u"libmpv"_s},
        {u"libavcodec"_s, u"FFmpeg"_s},
        {u"libavformat"_s, u"FFmpeg"_s},
        {u"libavutil"_s, u"FFmpeg"_s},
        {u"libavfilter"_s, u"FFmpeg"_s},
        {u"libavdevice"_s, u"FFmpeg"_s},
        {u"libswresample"_s, u"FFmpeg"_s},
        {u"libswscale"_s, u"FFmpeg"_s},
        {u"libpostproc"_s, u"FFmpeg"_s},
        {u"libssl"_s, u"OpenSSL"_s},
        {u"libcrypto"_s, u"OpenSSL"_s},
        {u"libicu"_s, u"ICU"_s},
        {u"libqrencode"_s, u"libqrencode"_s},
        {u"libcurl"_s, u"libcurl"_s},
        {u"libfontconfig"_s, u"Fontconfig"_s},
        {u"libsimdjson"_s, u"simdjson"_s},
    };
    static const QStringList laufzeit{u"libc.so"_s,  u"libm.so"_s,       u"libstdc++.so"_s, u"libgcc_s.so"_s,
                                      u"ld-linux"_s, u"libpthread.so"_s, u"libdl.so"_s,     u"librt.so"_s};
    for (const QString &teil : laufzeit)
        if (bibliothek.startsWith(teil))
            return QString();
    for (const auto &[anfang, hinweis] : tabelle)
        if (bibliothek.startsWith(anfang))
            return hinweis;
    return std::nullopt;
}

TEST(GelieferteBibliotheken, EveryDirectlyLinkedLibraryIsNamedOnTheLicencePage)
{
    fremdeLizenzenAnmelden();
#ifdef TOLVEK_TRAILER_LIBRARY
    webEngineLizenzAnmelden();
#endif
    QStringList genannt;
    for (const LizenzEintrag &eintrag : FremdeLizenzen::alle(LEn()))
        genannt += eintrag.pakete;

    for (const QString &datei : gelieferteDateien()) {
        SCOPED_TRACE(datei.toStdString());
        const QStringList bibliotheken = benoetigt(datei);
        EXPECT_FALSE(bibliotheken.isEmpty());
        for (const QString &bibliothek : bibliotheken) {
            const std::optional<QString> hinweis = hinweisFuer(bibliothek);
            ASSERT_TRUE(hinweis.has_value()) << bibliothek.toStdString() << " is linked but known to no notice";
            if (!hinweis->isEmpty()) {
                EXPECT_TRUE(genannt.contains(*hinweis))
                    << bibliothek.toStdString() << " is linked, but the licence page does not name "
                    << hinweis->toStdString();
            }
        }
    }
}

} // namespace
