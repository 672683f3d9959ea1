/*
 * Prepares an OpenVPN configuration for the engine and, separately, describes its shortcomings in
 * one line of text. Preparing puts the tags of the inline blocks on lines of their own and adds
 * the directive that asks for credentials when a user name exists. The check changes nothing and
 * looks at the text as given, so it also reports what preparing would mend. Both split the text
 * into trimmed lines and recognise the credentials directive by the same rule.
 */
#include "core/vpn/vpn_pruefung.h"

#include <QStringList>

#include <algorithm>

namespace tolvek {

namespace {

const char *const kBloecke[] = {"ca", "cert", "key", "tls-auth", "tls-crypt"};

bool zeilenende(QChar c)
{
    // A carriage return counts too, so that text with Windows line ends gets no extra break before
    // it.
    return c == u'\n' || c == u'\r';
}

// Puts a line break between `tag` and a character that is not one, on the side `davor` names.
QString trennen(const QString &text, const QString &tag, bool davor)
{
    // Copies the text piecewise; `von` is the start of what is not yet copied. With `davor`,
    // "x</ca>" becomes "x\n</ca>" and the tag itself goes out with the next piece; without it,
    // "<ca>x" becomes "<ca>\nx". A tag at the very start or end of the text gets no break on that
    // side.
    QString out;
    out.reserve(text.size() + 16);
    qsizetype von = 0;
    for (qsizetype at = text.indexOf(tag); at >= 0; at = text.indexOf(tag, at + tag.size())) {
        const qsizetype ende = at + tag.size();
        if (davor) {
            out += QStringView(text).mid(von, at - von);
            if (at > 0 && !zeilenende(text[at - 1]))
                out += u'\n';
            von = at;
        } else {
            out += QStringView(text).mid(von, ende - von);
            if (ende < text.size() && !zeilenende(text[ende]))
                out += u'\n';
            von = ende;
        }
    }
    out += QStringView(text).mid(von);
    return out;
}

bool istAuthZeile(const QString &zeile)
{
    // The blank keeps longer directive names out, while a line with a file name after it still
    // matches.
    return zeile == u"auth-user-pass" || zeile.startsWith(u"auth-user-pass ");
}

QStringList zeilen(const QString &config)
{
    QStringList out = config.split(u'\n');
    for (QString &zeile : out)
        zeile = zeile.trimmed();
    return out;
}

} // namespace

QString vpnVorbereiten(const QString &config, const QString &username)
{
    QString text = config;
    for (const char *block : kBloecke) {
        for (const QString &tag :
             {QStringLiteral("<%1>").arg(QLatin1String(block)), QStringLiteral("</%1>").arg(QLatin1String(block))}) {
            // Both sides in turn: "a<ca>b" becomes "a\n<ca>b", then "a\n<ca>\nb". A second run
            // changes nothing, as the breaks are already there.
            text = trennen(text, tag, true);
            text = trennen(text, tag, false);
        }
    }
    if (!text.endsWith(u'\n'))
        text += u'\n';
    if (username.isEmpty())
        return text;
    const QStringList alle = zeilen(text);
    // An existing directive stays as it is, even one that names a file, so there are never two.
    if (std::any_of(alle.begin(), alle.end(), istAuthZeile))
        return text;
    // Trailing blanks and empty lines go, so that the added directive directly follows the last
    // line with text.
    qsizetype ende = text.size();
    while (ende > 0 && text[ende - 1].isSpace())
        --ende;
    return text.left(ende) + QStringLiteral("\nauth-user-pass\n");
}

QString vpnPruefung(const QString &config, const QString &username, const QString &password)
{
    const QStringList alle = zeilen(config);
    const auto irgendeine = [&alle](auto passt) { return std::any_of(alle.begin(), alle.end(), passt); };
    QStringList befunde;
    if (!irgendeine([](const QString &z) { return z.startsWith(u"remote "); }))
        befunde << QStringLiteral("keine remote-Zeile");
    const bool authZeile = irgendeine(istAuthZeile);
    if (!username.isEmpty() && !authZeile)
        befunde << QStringLiteral("auth-user-pass fehlt (wird ergänzt)");
    const auto datei =
        std::find_if(alle.begin(), alle.end(), [](const QString &z) { return z.startsWith(u"auth-user-pass "); });
    // 15 is the length of "auth-user-pass " with its blank, so what remains is the file name.
    if (datei != alle.end())
        befunde << QStringLiteral("auth-user-pass zeigt auf eine Datei (%1)").arg(datei->mid(15));
    for (const char *block : kBloecke) {
        const QString auf = QStringLiteral("<%1>").arg(QLatin1String(block));
        const QString zu = QStringLiteral("</%1>").arg(QLatin1String(block));
        // Only a tag alone on its line counts. In "abc</ca>" the closing tag is no line of its
        // own, yet the text contains it: that is reported as stuck to the line before, not as
        // missing.
        const bool hatAuf = alle.contains(auf);
        const bool hatZu = alle.contains(zu);
        if (hatAuf && !hatZu)
            befunde << (config.contains(zu) ? zu + QStringLiteral(" klebt an der Zeile davor (wird gerichtet)")
                                            : zu + QStringLiteral(" fehlt"));
        else if (hatZu && !hatAuf)
            befunde << auf + QStringLiteral(" fehlt");
    }
    // The opening tag is sought in the whole text, so one that shares its line with other text
    // still counts as a certificate; otherwise a "ca" directive will do.
    if (!config.contains(u"<ca>") && !irgendeine([](const QString &z) { return z == u"ca" || z.startsWith(u"ca "); }))
        befunde << QStringLiteral("kein CA-Zertifikat");
    // A directive that names a file is left out here, as the credentials are then expected from
    // that file.
    if (username.isEmpty() && authZeile && datei == alle.end())
        befunde << QStringLiteral("verlangt Zugangsdaten, es sind keine eingetragen");
    if (!username.isEmpty() && password.isEmpty())
        befunde << QStringLiteral("Passwort leer");
    return befunde.isEmpty() ? QStringLiteral("Konfiguration vollständig") : befunde.join(u", ");
}

} // namespace tolvek
