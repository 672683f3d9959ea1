#include "core/library/http_listing.h"

#include "core/net/http_client.h"
#include "core/utils/lenient_text.h"

#include <QCoro/QCoroFuture>
#include <QElapsedTimer>
#include <QStringView>

#include <QtConcurrent/QtConcurrentRun>
#include <functional>

namespace tolvek {

namespace {

// The status of an answer, also of one the client counts as failed below 500; none for a transport failure.
std::optional<int> answered(const HttpAntwort &antwort)
{
    if (antwort.ok())
        return antwort.status;
    if (antwort.fehler->art == HttpFehlerArt::status && antwort.fehler->status < 500)
        return antwort.fehler->status;
    return std::nullopt;
}

ProbeStatus classified(const std::optional<HttpFehler> &fehler)
{
    if (!fehler)
        return ProbeStatus::unreachable;
    if (fehler->art == HttpFehlerArt::status) {
        if (fehler->status == 401 || fehler->status == 403)
            return ProbeStatus::authFailed;
        if (fehler->status == 404 || fehler->status == 410)
            return ProbeStatus::notFound;
        return ProbeStatus::noListing;
    }
    return fehler->zuGross() ? ProbeStatus::noListing : ProbeStatus::unreachable;
}

// What a listing read: whether it named anything, and its files without the names too long for one.
struct Parsed
{
    bool named = false;
    QList<ListedFile> files;
};

// A listing read as text by `parser` (leniently: a server on a Latin-1 system writes its names so); none when it
// holds no tag at all. Runs on a worker: turning a listing at the cap into text alone would hold the interface thread
// for tens of milliseconds, and so would measuring its names.
std::optional<Parsed> parsed(const QByteArray &body, QStringList (*parser)(const QString &))
{
    const QString text = lenientText(body);
    if (!text.contains(QLatin1Char('<')))
        return std::nullopt;
    const QStringList names = parser(text);
    QList<ListedFile> files;
    files.reserve(names.size());
    for (const QString &name : names)
        files.append(ListedFile{name, std::nullopt});
    return Parsed{!names.isEmpty(), withinNameMax(std::move(files), true)};
}

// The size a reply longer than the cap announced; none when it announced none.
std::optional<qint64> announcedBytes(const HttpAntwort &antwort)
{
    bool ok = false;
    const qint64 bytes = antwort.header("content-length").trimmed().toLongLong(&ok);
    return ok && bytes >= 0 ? std::optional(bytes) : std::nullopt;
}

HttpRequest folderRequest(const QString &base, const QMap<QString, QString> &signIn, const QByteArray &method,
                          qint64 restMs)
{
    HttpRequest request;
    request.deadlineMs = int(std::max<qint64>(restMs, 1));
    request.path = base;
    request.method = method;
    request.maxBodyBytes = kListingMaxBytes;
    for (auto it = signIn.cbegin(); it != signIn.cend(); ++it)
        request.headers.append(HttpHeader(it.key().toUtf8(), it.value().toUtf8()));
    return request;
}

} // namespace

QString httpBaseAddress(const LibrarySource &source)
{
    return source.path().endsWith(QLatin1Char('/')) ? source.path() : source.path() + QLatin1Char('/');
}

QMap<QString, QString> httpSignIn(const LibrarySource &source)
{
    if (!source.needsSignIn())
        return {};
    const QByteArray pair = (source.user() + QLatin1Char(':') + source.pass()).toUtf8();
    return {{QStringLiteral("Authorization"), QStringLiteral("Basic ") + QString::fromLatin1(pair.toBase64())}};
}

// Characters between "&" and ";" at most, the ";" counted: "#x10FFFF;" is the longest reference decoded.
constexpr qsizetype kEntityHoechstens = 10;

QString xmlEntitiesDecoded(const QString &text)
{
    if (!text.contains(QLatin1Char('&')))
        return text;
    static const QList<QPair<QLatin1String, QChar>> named = {
        {QLatin1String("amp"), u'&'},  {QLatin1String("lt"), u'<'},    {QLatin1String("gt"), u'>'},
        {QLatin1String("quot"), u'"'}, {QLatin1String("apos"), u'\''},
    };
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype amp = text.indexOf(QLatin1Char('&'), i);
        if (amp < 0) {
            out.append(QStringView(text).mid(i));
            break;
        }
        out.append(QStringView(text).mid(i, amp - i));
        // An entity is short: only a semicolon close behind the "&" ends one, and the search goes no further, so
        // that a text of many "&" without one costs no more than any other.
        const qsizetype nah = QStringView(text).mid(amp + 1, kEntityHoechstens).indexOf(u';');
        const qsizetype semi = amp + 1 + nah;
        const QStringView name = nah >= 0 ? QStringView(text).mid(amp + 1, nah) : QStringView();
        std::optional<char32_t> zeichen;
        if (name.startsWith(u'#')) {
            bool ok = false;
            const uint code =
                name.startsWith(u"#x", Qt::CaseInsensitive) ? name.mid(2).toUInt(&ok, 16) : name.mid(1).toUInt(&ok, 10);
            if (ok && code > 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF))
                zeichen = code;
        } else if (!name.isEmpty()) {
            for (const auto &[entity, c] : named)
                if (name == entity)
                    zeichen = c.unicode();
        }
        if (!zeichen) {
            out.append(QLatin1Char('&'));
            i = amp + 1;
            continue;
        }
        out.append(QString::fromUcs4(&*zeichen, 1));
        i = semi + 1;
    }
    return out;
}

namespace {

// A decoded name goes back into an address: what would end the path there is encoded again.
QString asListed(const QString &value)
{
    QString out = xmlEntitiesDecoded(value);
    out.replace(QLatin1Char('#'), QLatin1String("%23"));
    out.replace(QLatin1Char('?'), QLatin1String("%3F"));
    return out;
}

bool isAsciiNoCase(QChar c, char lower)
{
    return c.unicode() < 128 && (char(c.unicode()) | 0x20) == lower;
}

bool hasAsciiNoCase(QStringView text, qsizetype at, QLatin1String word)
{
    if (at < 0 || at + word.size() > text.size())
        return false;
    for (qsizetype k = 0; k < word.size(); ++k)
        if (!isAsciiNoCase(text[at + k], word.at(k).toLatin1()))
            return false;
    return true;
}

/// The first place at or after a position where something holds, for positions asked in ascending order: the text
/// is searched once in all, however often it is asked.
class NextFrom
{
public:
    NextFrom(QStringView text, std::function<bool(qsizetype)> holds) : m_text(text), m_holds(std::move(holds)) {}

    /// -1 when nothing from `from` on holds.
    qsizetype at(qsizetype from)
    {
        if (m_found == -1 || m_found >= from)
            return m_found;
        qsizetype i = std::max(from, m_scanned);
        while (i < m_text.size() && !m_holds(i))
            ++i;
        m_scanned = i + 1;
        m_found = i < m_text.size() ? i : -1;
        return m_found;
    }

private:
    QStringView m_text;
    std::function<bool(qsizetype)> m_holds;
    qsizetype m_scanned = 0;
    qsizetype m_found = -2; // not searched yet
};

} // namespace

// Both parsers go over the text once: a hostile page of unclosed tags costs no more than a harmless one.
QStringList webdavNames(const QString &text)
{
    QStringList names;
    qsizetype pos = 0;
    for (;;) {
        const qsizetype lt = text.indexOf(QLatin1Char('<'), pos);
        if (lt < 0)
            break;
        const qsizetype gt = text.indexOf(QLatin1Char('>'), lt + 1);
        if (gt < 0)
            break;
        pos = gt + 1;
        if (!QStringView(text).mid(lt + 1, gt - lt - 1).contains(QLatin1String("href"), Qt::CaseInsensitive))
            continue;
        const qsizetype next = text.indexOf(QLatin1Char('<'), gt + 1);
        if (next < 0)
            break;
        pos = next + 1;
        const QString value = asListed(text.mid(gt + 1, next - gt - 1).trimmed());
        if (value.isEmpty() || value.endsWith(QLatin1Char('/')))
            continue;
        const QString last = value.mid(value.lastIndexOf(QLatin1Char('/')) + 1);
        if (!last.isEmpty())
            names.append(last);
    }
    return names;
}

QStringList indexLinks(const QString &text)
{
    const QStringView view(text);
    const auto isQuote = [view](qsizetype i) { return view[i] == u'"' || view[i] == u'\''; };
    NextFrom quote(view, isQuote);
    NextFrom tagEnd(view, [view](qsizetype i) { return view[i] == u'>'; });
    // An href= whose value opens with a quote and is closed by a later one.
    NextFrom href(view, [&](qsizetype i) {
        return hasAsciiNoCase(view, i, QLatin1String("href=")) && i + 5 < view.size() && isQuote(i + 5) &&
               quote.at(i + 6) >= 0;
    });
    QStringList links;
    qsizetype pos = 0;
    for (;;) {
        const qsizetype lt = text.indexOf(QLatin1Char('<'), pos);
        if (lt < 0)
            break;
        pos = lt + 1;
        if (!hasAsciiNoCase(view, lt + 1, QLatin1String("a")) || lt + 2 >= view.size() || !view[lt + 2].isSpace())
            continue;
        const qsizetype ende = tagEnd.at(lt + 3);
        const qsizetype h = href.at(lt + 3);
        if (h < 0)
            break;
        if (ende >= 0 && h > ende)
            continue;
        const qsizetype auf = h + 6;
        const qsizetype zu = quote.at(auf);
        pos = zu + 1;
        const QString raw = text.mid(auf, zu - auf);
        if (raw.contains(QLatin1Char('#')) || raw.contains(QLatin1Char('?')))
            continue;
        const QString value = asListed(raw.trimmed());
        if (value.isEmpty() || value.startsWith(QLatin1Char('/')) || value.startsWith(QStringLiteral("..")) ||
            value.startsWith(QStringLiteral("http")) || value.endsWith(QLatin1Char('/')))
            continue;
        links.append(value);
    }
    return links;
}

QCoro::Task<SourceListing> listHttpFolder(HttpClient &http, LibrarySource source, int fristMs)
{
    // A server that trickles its answers holds the scan no longer than this, both requests together.
    QElapsedTimer uhr;
    uhr.start();
    const QString base = httpBaseAddress(source);
    const QMap<QString, QString> signIn = httpSignIn(source);
    bool anyAnswer = false;
    bool emptyWebdav = false;
    std::optional<QString> detail;
    std::optional<HttpFehler> firstError;
    // A listing too large for the cap in either request: the folder is there, but no list of it can be taken.
    std::optional<SourceListing> tooLarge;
    const auto noteTooLarge = [&tooLarge](const HttpAntwort &antwort) {
        if (!tooLarge && antwort.fehler && antwort.fehler->zuGross())
            tooLarge = SourceListing{ProbeStatus::tooLarge, std::nullopt, {}, announcedBytes(antwort)};
    };

    HttpRequest propfind = folderRequest(base, signIn, "PROPFIND", fristMs);
    propfind.headers.append(HttpHeader("Depth", "1"));
    const HttpAntwort dav = co_await http.senden(std::move(propfind));
    const std::optional<int> davStatus = answered(dav);
    if (davStatus) {
        const int status = *davStatus;
        anyAnswer = true;
        detail = QStringLiteral("HTTP %1").arg(status);
        if (status == 401 || status == 403)
            co_return SourceListing{ProbeStatus::authFailed, detail, {}};
        if (status == 207 || status == 200) {
            QFuture<std::optional<Parsed>> parsing = QtConcurrent::run(&parsed, dav.body, &webdavNames);
            std::optional<Parsed> names = co_await parsing;
            if (names && names->named)
                co_return SourceListing{ProbeStatus::ok, detail, std::move(names->files)};
            emptyWebdav = names && status == 207;
        }
    } else {
        firstError = dav.fehler;
        noteTooLarge(dav);
    }

    const HttpAntwort index = co_await http.senden(folderRequest(base, signIn, "GET", fristMs - uhr.elapsed()));
    const std::optional<int> indexStatus = answered(index);
    if (indexStatus) {
        const int status = *indexStatus;
        anyAnswer = true;
        detail = QStringLiteral("HTTP %1").arg(status);
        // After a WebDAV listing too large to read, the folder is known to be there, whatever the index says.
        if ((status == 401 || status == 403) && !tooLarge)
            co_return SourceListing{ProbeStatus::authFailed, detail, {}};
        if ((status == 404 || status == 410) && !tooLarge)
            co_return SourceListing{ProbeStatus::notFound, detail, {}};
        if (status < 400) {
            QFuture<std::optional<Parsed>> parsing = QtConcurrent::run(&parsed, index.body, &indexLinks);
            std::optional<Parsed> links = co_await parsing;
            if (links && links->named)
                co_return SourceListing{ProbeStatus::ok, detail, std::move(links->files)};
        }
    } else {
        if (!firstError)
            firstError = index.fehler;
        noteTooLarge(index);
    }

    if (emptyWebdav)
        co_return SourceListing{ProbeStatus::ok, detail, {}};
    if (tooLarge)
        co_return *tooLarge;
    if (anyAnswer)
        co_return SourceListing{ProbeStatus::noListing, detail, {}};
    co_return SourceListing{
        classified(firstError), firstError ? shortenedDetail(firstError->message) : std::nullopt, {}};
}

} // namespace tolvek
