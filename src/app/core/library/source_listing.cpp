/*
 * Checks and trims text that comes from a server: a detail is shortened for display, a name is
 * tested for being a plain relative one, and a list loses its overlong names. The functions do not
 * depend on each other and keep no results between calls; only withinNameMax writes to the log, at
 * most once per list.
 */
#include "core/library/source_listing.h"

#include "core/diagnostics/crash_log.h"

#include <QRegularExpression>

#include <algorithm>

namespace tolvek {

std::optional<QString> shortenedDetail(const QString &text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QString out = QString(text).replace(blanks, QStringLiteral(" ")).trimmed();
    if (out.isEmpty())
        return std::nullopt;
    // 120 characters stay whole; 121 become 117 and the ellipsis, 118 in all.
    if (out.size() > 120)
        out = out.left(117) + QStringLiteral("…");
    return out;
}

bool isSafeServerName(const QString &name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\')) ||
        name.contains(QStringLiteral("://")))
        return false;
    if (std::any_of(name.cbegin(), name.cend(), [](QChar c) { return c.category() == QChar::Other_Control; }))
        return false;
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    const QStringList parts = name.split(separators);
    // Whole parts are compared: "a/../b" fails, while "a..b" and "folder/film.mkv" pass.
    return std::none_of(parts.cbegin(), parts.cend(), [](const QString &part) { return part == QStringLiteral(".."); });
}

QList<ListedFile> withinNameMax(QList<ListedFile> files, bool percentEncoded)
{
    // A UTF-16 unit becomes at least one byte, and three encoded characters at least one: a longer name needs no
    // counting, so that a name of megabytes is never converted.
    const qsizetype sicherZuLang = percentEncoded ? 3 * kNameMaxBytes : kNameMaxBytes;
    const auto bytes = [percentEncoded](const QString &name) {
        const QByteArray utf8 = name.toUtf8();
        return percentEncoded ? QByteArray::fromPercentEncoding(utf8).size() : utf8.size();
    };
    qsizetype weg = 0;
    qsizetype laengster = 0;
    const auto zuLang = [&](const ListedFile &file) {
        // The length is tested first, so only names of at most 255 units, or 765 when
        // percent-encoded, are converted; "%C3%A4" has 6 characters but counts as 2 bytes.
        if (file.name.size() <= sicherZuLang && bytes(file.name) <= kNameMaxBytes)
            return false;
        ++weg;
        laengster = std::max(laengster, file.name.size());
        return true;
    };
    files.removeIf(zuLang);
    if (weg > 0)
        CrashLog::note(
            QStringLiteral("Bibliothek: %1 Namen laenger als %2 Bytes uebergangen (der laengste mit %3 Zeichen)")
                .arg(weg)
                .arg(kNameMaxBytes)
                .arg(laengster));
    return files;
}

} // namespace tolvek
