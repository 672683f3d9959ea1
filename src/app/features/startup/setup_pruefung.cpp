/*
 * Checks the setup form's entries and words the findings. pruefeSetup works on a plain copy of the
 * input and records one finding per field, ok() tells whether the form may go on, and
 * setupFehlerText supplies the line under each field. Nothing depends on an earlier call.
 */
#include "features/startup/setup_pruefung.h"

#include "core/utils/server_url.h"
#include "l10n/app_localizations.h"

#include <QRegularExpression>

namespace tolvek {

bool SetupPruefung::ok() const
{
    // A field added to the struct must join this chain, or its finding would not stop the form.
    return server == SetupFehler::keiner && mac == SetupFehler::keiner && user == SetupFehler::keiner &&
           password == SetupFehler::keiner && m3u == SetupFehler::keiner;
}

SetupPruefung pruefeSetup(const SetupEingaben &e)
{
    SetupPruefung p;
    const bool xtream = e.art == SourceKind::xtream;
    const bool stalker = e.art == SourceKind::stalker;
    // A sealed line shows no Xtream fields, so there is nothing of them to check.
    const bool xtreamFelder = xtream && !e.lineVerborgen;
    // Xtream and Stalker share the server field; with a fixed server it is hidden, so its
    // emptiness is no error.
    if ((xtreamFelder || stalker) && !e.lockDomain) {
        if (e.server.trimmed().isEmpty())
            p.server = SetupFehler::serverFehlt;
        else if (!istServerUrlGueltig(e.server))
            p.server = SetupFehler::serverUnlesbar;
    }
    if (stalker) {
        // Five pairs each with a separator, then a sixth: 00-1a-79-12-34-56 matches, 001A79123456
        // does not.
        static const QRegularExpression kMac(QStringLiteral("^([0-9A-Fa-f]{2}[:-]){5}[0-9A-Fa-f]{2}$"));
        if (!kMac.match(e.mac.trimmed()).hasMatch())
            p.mac = SetupFehler::macFalsch;
    }
    if (xtreamFelder) {
        if (e.user.trimmed().isEmpty())
            p.user = SetupFehler::userFehlt;
        // Blanks alone count as missing, since SetupScreen trims the password before probing and
        // storing it.
        if (e.password.trimmed().isEmpty())
            p.password = SetupFehler::passwortFehlt;
    }
    if (e.art == SourceKind::m3u) {
        const QString adresse = e.m3u.trimmed();
        // "server.example/liste.m3u" ends as m3uOhneHttp; whether a playlist answers is probed
        // later by SetupScreen.
        if (adresse.isEmpty())
            p.m3u = SetupFehler::m3uFehlt;
        else if (!adresse.startsWith(QLatin1String("http://")) && !adresse.startsWith(QLatin1String("https://")))
            p.m3u = SetupFehler::m3uOhneHttp;
    }
    return p;
}

QString setupFehlerText(const L &l, SetupFehler fehler)
{
    switch (fehler) {
    case SetupFehler::keiner:
        return {};
    case SetupFehler::serverFehlt:
        return l.shServerUrlMissing();
    case SetupFehler::serverUnlesbar:
        return l.setServerUrlUnlesbar();
    case SetupFehler::macFalsch:
        return QStringLiteral("Sechs Zweiergruppen, z. B. 00:1A:79:12:34:56");
    case SetupFehler::userFehlt:
        return l.setUsernameMissing();
    case SetupFehler::passwortFehlt:
        return l.setPasswordMissing();
    case SetupFehler::m3uFehlt:
        return l.setM3uUrlMissing();
    case SetupFehler::m3uOhneHttp:
        return l.shMustStartWithHttp();
    }
    // Reached only by a value outside the enumerators.
    return {};
}

} // namespace tolvek
