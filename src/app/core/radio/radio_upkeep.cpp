/*
 * Asks the own stations for the first bytes of their streams and publishes the ids of those that
 * send none through `befund`, which a cache file keeps on disk. vielleichtPruefen() decides and
 * waits, pruefe() walks the profiles, and antwortet() makes one request whose sink cancels it as
 * soon as data arrives. A cancelled request is therefore the normal end for a working station, and
 * the sink's flag, not the reply, gives the answer. init() has to resolve before faellig() is
 * asked, since a result without a date counts as due.
 */
#include "core/radio/radio_upkeep.h"

#include "core/diagnostics/crash_log.h"
#include "core/metadata/cache_file.h"
#include "core/metadata/workload_gate.h"
#include "core/models/radio_station.h"
#include "core/net/cancel_token.h"
#include "core/net/http_client.h"
#include "core/profiles/profile_manager.h"
#include "core/radio/my_radio_stations.h"
#include "core/utils/clock.h"
#include "core/utils/json_nesting.h"
#include "core/utils/scheduler.h"

#include <QIODevice>
#include <QSet>

#include <nlohmann/json.hpp>

namespace tolvek {

namespace {

using Json = nlohmann::ordered_json;

constexpr int kBefundTiefe = 8;
// Only the first piece of a stream is looked at; a body cap still bounds what may come before the request ends.
constexpr qint64 kHappenCap = 1024 * 1024;

// Takes the first piece of a station's body and then ends the request: nothing beyond it is wanted. The end is
// queued, because the piece is written from within the request's own reading.
class ErsterHappen final : public QIODevice
{
public:
    explicit ErsterHappen(std::shared_ptr<CancelToken> abbruch) : m_abbruch(std::move(abbruch))
    {
        open(QIODevice::WriteOnly);
    }

    bool bekommen() const { return m_bekommen; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64 length) override
    {
        if (length > 0 && !m_bekommen) {
            m_bekommen = true;
            // The token is also the context object of the queued call: if it is destroyed first,
            // Qt drops the call and the raw pointer is never used.
            CancelToken *abbruch = m_abbruch.get();
            QMetaObject::invokeMethod(
                abbruch, [abbruch] { abbruch->cancel(QStringLiteral("Erster Happen da")); }, Qt::QueuedConnection);
        }
        // The bytes are dropped but reported as written, since a smaller count would look like a
        // failed write to the sender.
        return length;
    }

private:
    std::shared_ptr<CancelToken> m_abbruch;
    bool m_bekommen = false;
};

// Gives nothing for text that is nested too deeply, does not parse or is no object. An object
// without "befund" passes a null value on, so fromJson() decides what that means.
std::optional<RadioBefund> befundAus(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    if (!jsonNestingWithin(std::string_view(utf8.constData(), size_t(utf8.size())), kBefundTiefe))
        return std::nullopt;
    const Json file = Json::parse(utf8.constData(), utf8.constData() + utf8.size(), nullptr, false);
    if (file.is_discarded() || !file.is_object())
        return std::nullopt;
    const auto it = file.find("befund");
    return RadioBefund::fromJson(it == file.end() ? Json() : *it);
}

HttpClient::Optionen pruefOptionen(const RadioPruefFristen &fristen)
{
    HttpClient::Optionen optionen;
    optionen.connectTimeoutMs = fristen.verbindenMs;
    optionen.receiveTimeoutMs = fristen.ersterHappenMs;
    optionen.headers = {{QByteArrayLiteral("User-Agent"), QByteArrayLiteral("Tolvek/1.0")},
                        {QByteArrayLiteral("Icy-MetaData"), QByteArrayLiteral("1")}};
    return optionen;
}

} // namespace

RadioUpkeep::RadioUpkeep(Clock *clock, Scheduler *scheduler, RadioPruefFristen fristen)
    : m_clock(clock ? clock : &Clock::system()), m_scheduler(scheduler ? scheduler : &Scheduler::system()),
      m_client(std::make_unique<HttpClient>(pruefOptionen(fristen)))
{
    // Parsing and applying are separate steps: the text is turned into a value here, and only the
    // returned function touches `befund`. An empty function stands for unusable text, and an
    // exception while reading ends the same way.
    auto reader = [this](const QString &text) -> std::function<void()> {
        std::optional<RadioBefund> read;
        try {
            read = befundAus(text);
        } catch (...) {
        }
        if (!read)
            return {};
        return [this, read = std::move(*read)] { befund.set(read); };
    };
    // The value is copied when the snapshot is taken, so the returned function writes that state
    // even if `befund` changes before it runs.
    auto snapshot = [this] {
        return [stored = befund.value()] {
            Json file = Json::object();
            file["befund"] = stored.toJson();
            return QString::fromStdString(file.dump());
        };
    };
    m_file = std::make_unique<CacheFile>(kFileName, reader, snapshot);
}

// Defined here because the unique_ptr members need the complete HttpClient and CacheFile, which
// the header only declares.
RadioUpkeep::~RadioUpkeep() = default;

QCoro::Task<> RadioUpkeep::init()
{
    return m_file->load();
}

bool RadioUpkeep::faellig() const
{
    // The limit is 2,592,000,000 ms: exactly that age is due, one millisecond less is not. A clock
    // set back before the last check gives a negative age, which is not due either.
    const std::optional<QDateTime> &last = befund.value().geprueftAm;
    return !last || m_clock->nowMs() - last->toMSecsSinceEpoch() >= kFaelligNachMs;
}

QCoro::Task<> RadioUpkeep::vielleichtPruefen()
{
    if (!faellig())
        co_return;
    co_await SchedulerPause{*m_scheduler, kWarteMs};
    co_await WorkloadGate::instance().waitUntilFree();
    co_await pruefe();
}

QCoro::Task<> RadioUpkeep::pruefe()
{
    // The stored result is read first, so that it can never land over the new one.
    co_await init();
    MyRadioStations &stations = MyRadioStations::instance();
    co_await stations.init();
    // Shared by all profiles: a station that two of them hold is contacted once and can appear in
    // `tot` only once.
    QSet<QString> kontaktiert;
    QStringList tot;
    const QList<Profile> profiles = ProfileManager::instance().profiles();
    for (const Profile &profile : profiles) {
        // A copy: the list may change while its stations are contacted.
        const QList<RadioStation> list = stations.fuerProfil(profile.id);
        for (const RadioStation &station : list) {
            if (kontaktiert.contains(station.stationuuid))
                continue;
            kontaktiert.insert(station.stationuuid);
            // Waited for anew before each station, so playback that starts during the check holds
            // up the remaining ones.
            co_await WorkloadGate::instance().waitUntilFree();
            QCoro::Task<bool> asking = antwortet(station);
            const bool answers = co_await std::move(asking);
            if (!answers)
                tot.append(station.stationuuid);
        }
    }
    // Set once after the last station, so observers never see a half-finished check, and before
    // the save, whose snapshot reads this value.
    befund.set(RadioBefund{m_clock->now(), tot, {}, {}});
    co_await m_file->save();
    CrashLog::note(QStringLiteral("RADIO-PFLEGE: %1 eigene Sender geprueft, %2 antworten nicht")
                       .arg(kontaktiert.size())
                       .arg(tot.size()));
}

QCoro::Task<bool> RadioUpkeep::antwortet(RadioStation station)
{
    auto abbruch = std::make_shared<CancelToken>();
    // The request gets only a plain pointer to this local, which stays alive because the reply is
    // awaited before the function returns.
    ErsterHappen happen(abbruch);
    HttpRequest request;
    request.path = station.url;
    request.ziel = &happen;
    request.abbruch = abbruch;
    request.maxBodyBytes = kHappenCap;
    QCoro::Task<HttpAntwort> sending = m_client->senden(std::move(request));
    (void)co_await std::move(sending);
    // A failed request, an error status, an empty body and a silent one leave the piece unreceived.
    co_return happen.bekommen();
}

} // namespace tolvek
