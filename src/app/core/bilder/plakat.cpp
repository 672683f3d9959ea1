/*
 * Turns a poster's address into a decoded picture: from a file in a private folder if there is
 * one, otherwise by an HTTP download that also fills that file. Control runs as coroutines, while
 * file access and decoding go to worker threads. Failures come back as a text in the result beside
 * an empty picture. Without a usable folder the download still runs, only nothing is stored.
 * Reading a file renews its access time, and the clean-up deletes by that time, oldest first.
 */
#include "core/bilder/plakat.h"

#include "core/crypto/crypto.h"
#include "core/diagnostics/crash_log.h"
#include "core/net/anmeldung_umleitung.h"
#include "core/net/http_client.h"
#include "core/utils/app_paths.h"
#include "core/utils/privater_ordner.h"
#include "core/utils/safe_file.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace tolvek {

namespace {

constexpr int kVerbindenMs = 20000;
constexpr int kEmpfangenMs = 30000;
constexpr double kMiB = 1024.0 * 1024.0;

// The bytes of a cache file, which counts as just used; none when it is missing, empty or unreadable.
std::optional<QByteArray> lesen(const QString &pfad)
{
    QFile datei(pfad);
    if (!datei.open(QIODevice::ReadOnly) || datei.size() == 0)
        return std::nullopt;
    // The clean-up goes by the last access; a file system that keeps none only makes it less exact.
    datei.setFileTime(QDateTime::currentDateTimeUtc(), QFileDevice::FileAccessTime);
    // readAll may return the part it got before an error, so the error is asked for afterwards and
    // a half-read file counts as none.
    QByteArray bytes = datei.readAll();
    if (datei.error() != QFileDevice::NoError || bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

// The outcome is not reported: a failed write costs only a new download next time, and the partial
// file is removed so that it does not stay in the folder.
void speichern(const QString &pfad, const QByteArray &bytes)
{
    const QString teil = pfad + BildSpeicher::kTeilEndung;
    if (!writeViaPartial(pfad, teil, bytes))
        QFile::remove(teil);
}

// The parameters are taken by value because they must live in the coroutine's frame while the
// worker decodes.
QCoro::Task<BildErgebnis> dekodieren(Plakat::Decoder decode, QByteArray bytes, QString adresse)
{
    // No captures: g++ 12 destroys a capturing lambda made inside a co_await expression twice.
    QImage bild =
        co_await QtConcurrent::run([](const Plakat::Decoder &d, const QByteArray &b) { return d(b); }, decode, bytes);
    if (bild.isNull())
        co_return BildErgebnis{{}, QStringLiteral("Bild unlesbar fuer %1").arg(adresse)};
    co_return BildErgebnis{std::move(bild), {}};
}

struct Aufraeumung
{
    // Bytes found before anything was deleted; what remains is this minus the bytes freed.
    qint64 gesamt = 0;
    qint64 frei = 0;
    bool noetig = false;
};

// Works with two marks: nothing happens up to the upper one, and above it files go until the rest
// fits the lower one. With marks of 100 and 80 MB, 120 MB would shrink to 80 or just below, and
// the next run would have nothing to do until the folder passed 100 again.
Aufraeumung aufraeumenIn(const QString &ordner)
{
    struct Eintrag
    {
        QString pfad;
        qint64 groesse;
        qint64 zugriffMs;
    };
    QList<Eintrag> dateien;
    Aufraeumung ergebnis;
    const QFileInfoList infos =
        QDir(ordner).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo &info : infos) {
        const QDateTime zugriff = info.lastRead();
        // A file can vanish between the listing and this look at it.
        if (!info.exists() || !zugriff.isValid())
            continue;
        dateien.append({info.filePath(), info.size(), zugriff.toMSecsSinceEpoch()});
        ergebnis.gesamt += info.size();
    }
    if (ergebnis.gesamt <= BildSpeicher::kAufraeumenAb)
        return ergebnis;
    ergebnis.noetig = true;
    std::ranges::stable_sort(dateien, {}, &Eintrag::zugriffMs);
    for (const Eintrag &eintrag : std::as_const(dateien)) {
        if (ergebnis.gesamt - ergebnis.frei <= BildSpeicher::kAufraeumenAuf)
            break;
        // Only files really removed count as freed, so one that cannot be deleted makes the loop
        // go on to the next oldest.
        if (QFile::remove(eintrag.pfad))
            ergebnis.frei += eintrag.groesse;
    }
    return ergebnis;
}

} // namespace

Plakat::Plakat(QString adresse, QList<HttpHeader> headers)
    : m_adresse(std::move(adresse)), m_headers(std::move(headers))
{}

QCoro::Task<BildErgebnis> Plakat::loadImage(Decoder decode, BildSpeicher *speicher) const
{
    // The poster is passed on as a copy, so this object may go away while the task runs. The store
    // is passed as a pointer and must outlive it.
    return laden(*this, std::move(decode), speicher ? speicher : &BildSpeicher::instance());
}

QCoro::Task<BildErgebnis> Plakat::laden(Plakat plakat, Decoder decode, BildSpeicher *speicher)
{
    const std::optional<QString> datei = co_await speicher->datei(plakat.adresse());
    if (datei) {
        std::optional<QByteArray> gespeichert = co_await QtConcurrent::run(lesen, *datei);
        if (gespeichert)
            co_return co_await dekodieren(std::move(decode), std::move(*gespeichert), plakat.adresse());
    }
    BildSpeicher::Download download = co_await speicher->herunterladen(plakat, datei);
    if (!download.fehler.isEmpty())
        co_return BildErgebnis{{}, download.fehler};
    co_return co_await dekodieren(std::move(decode), std::move(download.bytes), plakat.adresse());
}

Plakat::Decoder Plakat::decoder(int cacheBreite)
{
    return [cacheBreite](const QByteArray &bytes) {
        QBuffer puffer;
        puffer.setData(bytes);
        puffer.open(QIODevice::ReadOnly);
        QImageReader leser(&puffer);
        leser.setAutoTransform(true);
        const QSize groesse = leser.size();
        // Pictures are only ever made smaller, and a width of 0 or less keeps the full size. For a
        // limit of 300, 1000x1500 becomes 300x450; 4000x1 would come to height 0 and is raised to
        // 1. The product is formed in 64 bits so that large sizes do not overflow. An unknown size
        // is invalid, with a width of -1, and skips the scaling.
        if (cacheBreite > 0 && groesse.width() > cacheBreite && groesse.height() > 0)
            leser.setScaledSize(
                QSize(cacheBreite, qMax(1, int(qint64(groesse.height()) * cacheBreite / groesse.width()))));
        return leser.read();
    };
}

size_t qHash(const Plakat &plakat, size_t seed)
{
    // Posters that differ only in their headers share a hash value.
    return qHash(plakat.adresse(), seed);
}

BildSpeicher::BildSpeicher(QString basis) : m_basis(std::move(basis)) {}

BildSpeicher &BildSpeicher::instance()
{
    static BildSpeicher speicher;
    return speicher;
}

std::optional<QString> BildSpeicher::oeffnen() const
{
    return privaterOrdner(m_basis.isEmpty() ? AppPaths::tempDir() : m_basis, kOrdnerName);
}

QCoro::Task<std::optional<QString>> BildSpeicher::ordner()
{
    // Two optionals lie inside each other: the outer one says whether the folder was asked for,
    // the inner one whether it was obtained. A failure is therefore remembered too and not tried
    // again by this object.
    if (!m_ordner)
        m_ordner = oeffnen();
    // A copy: QCoro 0.8 moves from an lvalue given to co_return, which would empty the shared answer.
    co_return std::optional<QString>(*m_ordner);
}

QCoro::Task<std::optional<QString>> BildSpeicher::datei(QString adresse)
{
    const std::optional<QString> pfad = co_await ordner();
    if (!pfad)
        co_return std::nullopt;
    // Names the file whether or not it exists yet; the reader and the writer both get their path
    // here.
    co_return QDir(*pfad).filePath(schluessel(adresse));
}

QString BildSpeicher::schluessel(const QString &adresse)
{
    // 64 hex digits whatever the address holds, so its slashes, query or length cannot disturb the
    // file name.
    return QString::fromLatin1(crypto::sha256(adresse.toUtf8()).toHex());
}

// Not a coroutine: g++ 12 destroys a capturing lambda made inside a co_await expression twice.
QCoro::Task<BildSpeicher::Download> BildSpeicher::herunterladen(Plakat plakat, std::optional<QString> datei)
{
    // Copied beforehand, because the call below moves the poster into the closure and the order in
    // which arguments are evaluated is not fixed.
    const QString adresse = plakat.adresse();
    return m_downloads.share(adresse,
                             [plakat = std::move(plakat), datei = std::move(datei)] { return holen(plakat, datei); });
}

QCoro::Task<BildSpeicher::Download> BildSpeicher::holen(Plakat plakat, std::optional<QString> datei)
{
    const QUrl url(plakat.adresse());
    const QString schema = url.scheme();
    if (!url.isValid() || url.host().isEmpty() || (schema != QLatin1String("http") && schema != QLatin1String("https")))
        co_return Download{{}, QStringLiteral("Plakat-Adresse unlesbar")};

    // Pictures of a network share carry its sign-in, which must not follow a redirect to another host.
    HttpClient client({{}, kVerbindenMs, kEmpfangenMs, {}, nullptr, anmeldungNurBeimUrsprung});
    HttpRequest anfrage;
    anfrage.path = url.toString(QUrl::FullyEncoded);
    anfrage.headers = plakat.headers();
    anfrage.maxBodyBytes = kDownloadGrenze;
    HttpAntwort antwort = co_await client.senden(std::move(anfrage));
    // Asked before ok(), so that a 404 reads "HTTP 404". A status of 0 falls through to the
    // client's own message. Other success codes such as 206 are refused too, as only 200 is
    // accepted as the whole picture.
    if (antwort.status > 0 && antwort.status != 200)
        co_return Download{{}, QStringLiteral("HTTP %1").arg(antwort.status)};
    if (!antwort.ok())
        co_return Download{{}, antwort.fehler->message};
    if (antwort.body.isEmpty())
        co_return Download{{}, QStringLiteral("Leere Antwort fuer %1").arg(plakat.adresse())};
    // A body above the storing limit is still returned for decoding, just not written. The write
    // gets its own reference to the bytes and is awaited, so the file is finished before the
    // result goes out.
    if (datei && antwort.body.size() <= kSpeicherGrenze)
        co_await QtConcurrent::run(speichern, *datei, antwort.body);
    co_return Download{std::move(antwort.body), {}};
}

QCoro::Task<> BildSpeicher::aufraeumen()
{
    const std::optional<QString> pfad = co_await ordner();
    if (!pfad)
        co_return;
    Aufraeumung ergebnis;
    // An exception from the worker ends the clean-up quietly instead of reaching whoever awaits
    // it.
    try {
        ergebnis = co_await QtConcurrent::run(aufraeumenIn, *pfad);
    } catch (...) {
        co_return;
    }
    // Folders below the upper mark leave no note; the second figure is the size before deleting.
    if (ergebnis.noetig)
        CrashLog::note(QStringLiteral("Plakat-Vorrat aufgeraeumt: %1 MB von %2 MB freigegeben")
                           .arg(qRound64(double(ergebnis.frei) / kMiB))
                           .arg(qRound64(double(ergebnis.gesamt) / kMiB)));
}

} // namespace tolvek
