/*
 * Turns titles and stream addresses into file names, finds a free path for them and derives the
 * index key from a path. A caller cleans the title, picks the extension and passes both to
 * `eindeutigesZiel`. Nothing is stored or reserved here: a path found free stays free only if the
 * caller claims it, which is what the `belegt` callback reports back.
 */
#include "core/recording/recording_names.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

namespace tolvek {

namespace {

// Counted in UTF-8 bytes because common file systems limit a name to 255 of them; the rest leaves
// room for a time stamp, a number and the extension.
constexpr qsizetype kMaxNameBytes = 200;

QString ohneRandpunkte(QString text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && (text[start] == u'.' || text[start] == u' '))
        ++start;
    while (end > start && (text[end - 1] == u'.' || text[end - 1] == u' '))
        --end;
    return text.mid(start, end - start);
}

// Cut at a character boundary, never inside a surrogate pair.
QString aufBytes(const QString &text, qsizetype maxBytes)
{
    qsizetype bytes = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        // An emoji is two UTF-16 units but 4 bytes: with 198 of 200 bytes used it would reach 202,
        // so it is left out whole.
        const qsizetype width = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const qsizetype more = text.mid(i, width).toUtf8().size();
        if (bytes + more > maxBytes)
            break;
        bytes += more;
        i += width;
    }
    return text.left(i);
}

bool kurzeEndung(const QString &ext)
{
    static const QRegularExpression muster(QStringLiteral("^[A-Za-z0-9]{1,4}$"));
    return muster.match(ext).hasMatch();
}

} // namespace

QString sichererName(const QString &title, const QString &ersatz)
{
    // Tabs and line breaks become blanks here, so only the other control characters turn into "_"
    // below.
    QString name = title.simplified();
    for (QChar &c : name)
        if (QStringView(u"<>:\"/\\|?*").contains(c) || c.category() == QChar::Other_Control)
            c = u'_';
    // Trimmed a second time because the cut can leave a dot or blank at the end.
    name = ohneRandpunkte(aufBytes(ohneRandpunkte(name), kMaxNameBytes));
    return name.isEmpty() ? ersatz : name;
}

QString endungAusAdresse(const QString &address)
{
    // Only the path is looked at, so a dot in the query does not count: "/12.mkv?v=1.5" gives
    // "mkv".
    const QUrl url(address);
    const QString segment = url.isValid() ? url.path().section(u'/', -1) : QString();
    const qsizetype punkt = segment.lastIndexOf(u'.');
    return punkt < 0 ? QStringLiteral("mp4") : endungOderMp4(segment.mid(punkt + 1));
}

QString endungOderMp4(const QString &ext)
{
    return kurzeEndung(ext) ? ext.toLower() : QStringLiteral("mp4");
}

QString zeitStempel(const QDateTime &start)
{
    return start.toString(QStringLiteral("yyyy-MM-dd_HH-mm"));
}

QString eindeutigesZiel(const QString &folder, const QString &name, const QString &ext,
                        const std::function<bool(const QString &)> &belegt, bool teilFortsetzen)
{
    const QDir dir(folder);
    for (int n = 1;; ++n) {
        const QString file =
            n == 1 ? QStringLiteral("%1.%2").arg(name, ext) : QStringLiteral("%1 (%2).%3").arg(name).arg(n).arg(ext);
        const QString path = dir.filePath(file);
        // A name with a separator would land elsewhere: "a/b" has the parent "<folder>/a", which
        // differs from `folder`, so the result is empty.
        if (QFileInfo(path).absolutePath() != QFileInfo(folder).absoluteFilePath())
            return {};
        if (!QFileInfo::exists(path) && (teilFortsetzen || !QFileInfo::exists(path + QStringLiteral(".part"))) &&
            !belegt(path))
            return path;
    }
}

QString indexSchluessel(const QString &file)
{
    // Only the last two parts count: "/x/Serie/Folge.mkv" gives "Serie/Folge.mkv", a key that
    // survives a move of the folders above.
    const QStringList segments = QDir::fromNativeSeparators(file).split(u'/', Qt::SkipEmptyParts);
    if (segments.size() < 2)
        return segments.value(0);
    return segments[segments.size() - 2] + u'/' + segments.last();
}

} // namespace tolvek
