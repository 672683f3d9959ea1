/*
 * Turns a photo or a cover into a decoded image: a file is read and decoded on a Qt Concurrent
 * pool thread, an address goes through Plakat, and a failed file read comes back as a text in the
 * result.
 */
#include "features/library/lib_image.h"

#include <QCoro/QCoroFuture>
#include <QFile>
#include <QtConcurrent/QtConcurrentRun>

namespace tolvek {

namespace {

const QString kZuGross = QStringLiteral("Bild zu gross");

// A photo on the device has the bound of one from the network: a larger file is not read at all.
BildErgebnis dateiLesen(const QString &pfad, const Plakat::Decoder &decode)
{
    QFile datei(pfad);
    if (!datei.open(QIODevice::ReadOnly))
        return {{}, QStringLiteral("Bild unlesbar")};
    if (datei.size() > BildSpeicher::kDownloadGrenze)
        return {{}, kZuGross};
    // The read has the bound too, so a file that grows after the size check brings no more than
    // that.
    QImage bild = decode(datei.read(BildSpeicher::kDownloadGrenze));
    if (bild.isNull())
        return {{}, QStringLiteral("Bild unlesbar")};
    return {std::move(bild), {}};
}

} // namespace

// Takes the photo by value, as the coroutine may outlive the caller's copy. When both are set, the
// file wins over the address.
QCoro::Task<BildErgebnis> libImageLaden(LibImage bild, int pixelBreite)
{
    const Plakat::Decoder decode = Plakat::decoder(pixelBreite);
    if (bild.file.isEmpty()) {
        QList<HttpHeader> headers;
        for (auto it = bild.headers.cbegin(); it != bild.headers.cend(); ++it)
            headers.append({it.key().toUtf8(), it.value().toUtf8()});
        // Lives in the coroutine's frame, so it is still there while the task made from it is
        // awaited.
        const Plakat plakat(bild.url, std::move(headers));
        QCoro::Task<BildErgebnis> laden = plakat.loadImage(decode);
        co_return co_await std::move(laden);
    }
    QFuture<BildErgebnis> lesen = QtConcurrent::run(dateiLesen, bild.file, decode);
    co_return co_await lesen;
}

QCoro::Task<BildErgebnis> coverLaden(QString cover, int pixelBreite)
{
    const bool netz = cover.startsWith(QLatin1String("http://")) || cover.startsWith(QLatin1String("https://"));
    // Exactly one of file and url is filled, and that picks the branch in libImageLaden.
    LibImage bild{{}, netz ? QString() : cover, netz ? cover : QString(), {}};
    QCoro::Task<BildErgebnis> laden = libImageLaden(std::move(bild), pixelBreite);
    co_return co_await std::move(laden);
}

} // namespace tolvek
