#include "core/source/m3u_probe.h"

#include "core/net/http_client.h"

#include <QIODevice>
#include <QUrl>

#include <algorithm>
#include <limits>

namespace tolvek {

namespace {

// Keeps the first bytes of the answer and refuses the rest, which ends the transfer there.
class AnfangPuffer final : public QIODevice
{
public:
    AnfangPuffer() { open(QIODevice::WriteOnly); }

    const QByteArray &bytes() const { return m_bytes; }
    bool voll() const { return m_voll; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *daten, qint64 laenge) override
    {
        const qint64 platz = M3uProbe::kAnfangBytes - m_bytes.size();
        m_bytes.append(daten, std::min(laenge, platz));
        if (laenge <= platz)
            return laenge;
        m_voll = true;
        return -1;
    }

private:
    QByteArray m_bytes;
    bool m_voll = false;
};

bool liestSichAlsPlaylist(QByteArray anfang)
{
    if (anfang.startsWith("\xEF\xBB\xBF"))
        anfang.remove(0, 3);
    anfang = anfang.trimmed();
    return anfang.startsWith("#EXTM3U") || anfang.contains("#EXTINF");
}

} // namespace

QCoro::Task<bool> M3uProbe::antwortetPlaylist(QString adresse)
{
    const QUrl url(adresse.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() ||
        (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        co_return false;
    HttpClient client(HttpClient::Optionen{QString(), kFristMs, kFristMs, {{"User-Agent", "Tolvek/" TOLVEK_VERSION}}});
    AnfangPuffer anfang;
    HttpRequest request;
    request.path = url.toString();
    request.ziel = &anfang;
    request.deadlineMs = kFristMs;
    // The buffer keeps at most the first bytes and then ends the transfer; a list's own size may be far larger.
    request.maxBodyBytes = std::numeric_limits<qint64>::max();
    const HttpAntwort antwort = co_await client.senden(std::move(request));
    // A buffer that filled up ended the transfer itself: its bytes are the answer.
    if (!anfang.voll() && !antwort.ok())
        co_return false;
    co_return liestSichAlsPlaylist(anfang.bytes());
}

} // namespace tolvek
