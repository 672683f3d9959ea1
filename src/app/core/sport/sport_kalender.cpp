#include "core/sport/sport_kalender.h"

#include "core/config/tolvek_dio.h"
#include "core/diagnostics/crash_log.h"
#include "core/profiles/profile_manager.h"
#include "core/sport/sport_json.h"
#include "core/sport/sport_typ_fehler.h"
#include "core/utils/clock.h"

#include <QCoro/QCoroFuture>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

namespace tolvek {

using sportjson::Json;

namespace {

constexpr qint64 kKalenderMinuteMs = 60'000;
constexpr qint64 kStundeMs = 60 * kKalenderMinuteMs;
constexpr qint64 kPauseMs = kKalenderMinuteMs;
// The largest file, a calendar of one sport, is a few hundred KiB.
constexpr qint64 kDateiGrenze = 8ll * 1024 * 1024;

std::optional<Json> entschluesselt(const QByteArray &body)
{
    Json json = Json::parse(body.begin(), body.end(), nullptr, false);
    if (json.is_discarded())
        return std::nullopt;
    return json;
}

const QString kKeinJson = QStringLiteral("Antwort ist kein JSON");
const QString kUnlesbar = QStringLiteral("Antwort nicht lesbar");
const QString kInPause = QStringLiteral("Server nicht erreichbar (Pause nach Verbindungsfehler)");

/// A list file as the worker thread read it: its records, or why there are none.
template <typename T> struct ListeGelesen
{
    bool json = false;
    /// The body held an object with an array under the list key.
    bool form = false;
    QList<T> liste;
    /// The type error of an element, which rejects the whole file; empty without one.
    QString typFehler;
};

// Runs in a worker thread: a calendar of a busy week is megabytes of JSON.
template <typename T> ListeGelesen<T> listeLesen(QByteArray body, const char *listenSchluessel)
{
    ListeGelesen<T> gelesen;
    const std::optional<Json> json = entschluesselt(body);
    if (!json)
        return gelesen;
    gelesen.json = true;
    const auto liste = json->is_object() ? json->find(listenSchluessel) : json->end();
    if (liste == json->end() || !liste->is_array())
        return gelesen;
    gelesen.form = true;
    try {
        for (const Json &element : *liste)
            if (std::optional<T> record = T::aus(element))
                gelesen.liste.append(std::move(*record));
    } catch (const SportTypFehler &fehler) {
        gelesen.liste.clear();
        gelesen.typFehler = fehler.text();
    }
    return gelesen;
}

} // namespace

/// The filter file as the worker thread read it: the catalogue and migration rules, or why there are none.
struct SportKalender::FilterGelesen
{
    bool json = false;
    std::optional<SportFilterKatalog> katalog;
    std::optional<SportUmzug> umzug;
    QString typFehler;
};

namespace {

SportKalender::FilterGelesen filterLesen(QByteArray body, SportUmzugLeser umzugLeser)
{
    SportKalender::FilterGelesen gelesen;
    const std::optional<Json> json = entschluesselt(body);
    if (!json)
        return gelesen;
    gelesen.json = true;
    try {
        gelesen.katalog = SportKalender::filterAus(*json);
    } catch (const SportTypFehler &fehler) {
        gelesen.typFehler = fehler.text();
        return gelesen;
    }
    if (gelesen.katalog && umzugLeser)
        gelesen.umzug = umzugLeser(*json);
    return gelesen;
}

} // namespace

/// One request for a file: its body and tag, "not modified", or the failure.
struct SportKalender::Abgeholt
{
    bool nichtGeaendert = false;
    QByteArray body;
    QByteArray etag;
    std::optional<HttpFehler> fehler;
};

/// What tells the reading of one list file apart from another's.
struct SportKalender::Datei
{
    QString name;
    qint64 frischMs = 0;
    const char *listenSchluessel = "";
    /// Its connection failures start the pause, and a new list or a confirmation ends it.
    bool pausiert = true;
    /// Begins the line of a failure; the error follows.
    QString fehlerZeile;
    /// Begins the line of a new list; the number of events follows. Empty: no line.
    QString zaehlZeile;
};

HttpClient SportKalender::neuerClient(const QString &server)
{
    HttpClient client = tolvekDio(kVerbindungsTimeout, kEmpfangsTimeout);
    client.setBaseUrl(server);
    return client;
}

SportKalender::SportKalender(HttpClient client, Clock &clock, SportUmzugLeser umzugLeser)
    : m_client(std::move(client)), m_clock(clock), m_umzugLeser(std::move(umzugLeser))
{}

SportKalender &SportKalender::instance()
{
    static SportKalender kalender(neuerClient(herstellerServer()), Clock::system(), &SportUmzug::aus);
    return kalender;
}

QString SportKalender::server() const
{
    return QUrl(m_client.baseUrl()).host();
}

// Plain functions, not coroutines, so that the file's description is no temporary inside a co_await expression
// (GCC 12, see `lesen`).
QCoro::Task<QList<KalenderEreignis>> SportKalender::holen(Sportart sport)
{
    const QString name = sportartName(sport);
    return lesen<KalenderEreignis>(Datei{name + QStringLiteral(".json"), kStundeMs, "ereignisse", true,
                                         QStringLiteral("SPORTKALENDER %1 nicht geholt: ").arg(name),
                                         QStringLiteral("SPORTKALENDER %1: ").arg(name)},
                                   &m_ereignisse[std::size_t(sport)]);
}

QList<KalenderEreignis> SportKalender::geladen(Sportart sport) const
{
    return m_ereignisse[std::size_t(sport)].wert.value_or(QList<KalenderEreignis>());
}

std::optional<QString> SportKalender::kalenderFehler(Sportart sport) const
{
    const Kopie<QList<KalenderEreignis>> &kopie = m_ereignisse[std::size_t(sport)];
    if (kopie.wert)
        return std::nullopt;
    return kopie.fehler.isEmpty() ? kInPause : kopie.fehler;
}

QList<Sportart> SportKalender::fuerLeiste(const QStringList &gewaehlt, const std::optional<QList<Sportart>> &basis)
{
    const QList<Sportart> liste = basis ? *basis : QList<Sportart>(kAlleSportarten.cbegin(), kAlleSportarten.cend());
    QList<Sportart> out;
    for (const Sportart sport : liste)
        if (gewaehlt.contains(sportartName(sport)))
            out.append(sport);
    return out.isEmpty() ? liste : out;
}

std::optional<QList<Sportart>> SportKalender::imKatalog(const SportFilterKatalog &katalog)
{
    QList<Sportart> out;
    for (const Sportart sport : kAlleSportarten)
        if (katalog.find(sport))
            out.append(sport);
    if (out.isEmpty())
        return std::nullopt;
    return out;
}

QCoro::Task<QList<DaznSendung>> SportKalender::dazn()
{
    return lesen<DaznSendung>(Datei{QStringLiteral("dazn.json"),
                                    30 * kKalenderMinuteMs,
                                    "sendungen",
                                    false,
                                    QStringLiteral("DAZN-PROGRAMM nicht geholt: "),
                                    {}},
                              &m_dazn);
}

QCoro::Task<QList<LiveStand>> SportKalender::live()
{
    return lesen<LiveStand>(Datei{QStringLiteral("live.json"),
                                  2 * kKalenderMinuteMs,
                                  "spiele",
                                  true,
                                  QStringLiteral("LIVETICKER nicht geholt: "),
                                  {}},
                            &m_live);
}

QCoro::Task<SportKalender::Abgeholt> SportKalender::holeJson(QString datei, QByteArray etag)
{
    HttpRequest request;
    request.path = QStringLiteral("/sport/") + datei;
    request.maxBodyBytes = kDateiGrenze;
    if (!etag.isEmpty())
        request.headers.append({"If-None-Match", etag});
    const HttpAntwort antwort = co_await m_client.senden(std::move(request));
    Abgeholt abgeholt;
    if (antwort.status == 304)
        abgeholt.nichtGeaendert = true;
    else if (!antwort.ok())
        abgeholt.fehler = antwort.fehler;
    else {
        abgeholt.body = antwort.body;
        abgeholt.etag = antwort.header("etag");
    }
    co_return abgeholt;
}

// The coroutines only fetch; what a reply means is decided in plain functions. Arguments of a co_await are named
// first: GCC 12 may destroy a temporary made inside a co_await expression twice.
template <typename T> QCoro::Task<QList<T>> SportKalender::lesen(Datei datei, Kopie<QList<T>> *kopie)
{
    // Copies on purpose: QCoro moves from a non-const lvalue given to co_return, which would empty the cache.
    if (frisch(kopie->wert.has_value(), kopie->zeitMs, datei.frischMs))
        co_return QList<T>(*kopie->wert);
    if (inPause()) {
        // The file fails of what started the pause, so that the guide can tell the user what went wrong.
        if (kopie->fehler.isEmpty())
            kopie->fehler = m_pauseGrund.isEmpty() ? kInPause : m_pauseGrund;
        co_return kopie->wert.value_or(QList<T>{});
    }
    QString name = datei.name;
    QByteArray etag = kopie->wert ? kopie->etag : QByteArray();
    const Abgeholt antwort = co_await holeJson(std::move(name), std::move(etag));
    ListeGelesen<T> gelesen;
    if (!antwort.fehler && !antwort.nichtGeaendert) {
        const char *schluessel = datei.listenSchluessel;
        QFuture<ListeGelesen<T>> lesend = QtConcurrent::run(&listeLesen<T>, antwort.body, schluessel);
        gelesen = co_await lesend;
    }
    co_return aufnehmen(datei, *kopie, antwort, gelesen);
}

template <typename T, typename Gelesen>
QList<T> SportKalender::aufnehmen(const Datei &datei, Kopie<QList<T>> &kopie, const Abgeholt &antwort,
                                  const Gelesen &gelesen)
{
    const QList<T> alteListe = kopie.wert.value_or(QList<T>{});
    if (antwort.fehler) {
        if (datei.pausiert)
            merke(*antwort.fehler);
        CrashLog::note(datei.fehlerZeile + antwort.fehler->message);
        kopie.fehler = antwort.fehler->message;
        return alteListe;
    }
    if (antwort.nichtGeaendert) {
        // Without a copy there is nothing to confirm (the server answered a question that was not asked).
        if (kopie.wert) {
            kopie.zeitMs = m_clock.monotonicMs();
            if (datei.pausiert)
                m_pauseSeitMs.reset();
        }
        return alteListe;
    }

    // The tag of a body that was not taken would confirm a copy it does not describe.
    const auto verworfen = [&](const QString &fehler) {
        kopie.etag.clear();
        if (!fehler.isEmpty())
            CrashLog::note(datei.fehlerZeile + fehler);
        kopie.fehler = fehler.isEmpty() ? kUnlesbar : fehler;
        return alteListe;
    };
    if (!gelesen.json)
        return verworfen(kKeinJson);
    if (!gelesen.form)
        return verworfen({});
    if (!gelesen.typFehler.isEmpty())
        return verworfen(gelesen.typFehler);

    const QList<T> &neu = gelesen.liste;
    kopie.wert = neu;
    kopie.zeitMs = m_clock.monotonicMs();
    kopie.etag = antwort.etag;
    kopie.fehler.clear();
    if (datei.pausiert)
        m_pauseSeitMs.reset();
    if (!datei.zaehlZeile.isEmpty())
        CrashLog::note(datei.zaehlZeile + QString::number(neu.size()) + QStringLiteral(" Ereignisse"));
    return neu;
}

QCoro::Task<SportFilterKatalog> SportKalender::filter()
{
    if (frisch(m_filter.wert.has_value(), m_filter.zeitMs, kStundeMs))
        co_return SportFilterKatalog(*m_filter.wert); // a copy, see `lesen`
    if (inPause())
        co_return m_filter.wert.value_or(SportFilterKatalog{});
    QString schluessel = QStringLiteral("filter.json");
    std::function<QCoro::Task<SportFilterKatalog>()> start = [this] { return filterHolen(); };
    co_return co_await m_filterLauf.share(std::move(schluessel), std::move(start));
}

QCoro::Task<SportFilterKatalog> SportKalender::filterHolen()
{
    QString datei = QStringLiteral("filter.json");
    QByteArray etag = m_filter.wert ? m_filter.etag : QByteArray();
    const Abgeholt antwort = co_await holeJson(std::move(datei), std::move(etag));
    FilterGelesen gelesen;
    if (!antwort.fehler && !antwort.nichtGeaendert) {
        QFuture<FilterGelesen> lesend = QtConcurrent::run(&filterLesen, antwort.body, m_umzugLeser);
        gelesen = co_await lesend;
    }
    co_return filterAufnehmen(antwort, gelesen);
}

SportFilterKatalog SportKalender::filterAufnehmen(const Abgeholt &antwort, const FilterGelesen &gelesen)
{
    const SportFilterKatalog alterKatalog = m_filter.wert.value_or(SportFilterKatalog{});
    if (antwort.fehler) {
        merke(*antwort.fehler);
        CrashLog::note(QStringLiteral("SPORTFILTER nicht geholt: %1").arg(antwort.fehler->message));
        return alterKatalog;
    }
    if (antwort.nichtGeaendert) {
        m_pauseSeitMs.reset();
        if (m_filter.wert)
            m_filter.zeitMs = m_clock.monotonicMs();
        return alterKatalog;
    }

    const auto verworfen = [&](const QString &fehler) {
        m_filter.etag.clear();
        if (!fehler.isEmpty())
            CrashLog::note(QStringLiteral("SPORTFILTER nicht geholt: %1").arg(fehler));
        return alterKatalog;
    };
    if (!gelesen.json)
        return verworfen(kKeinJson);
    // A decoded file proves the server reachable, whatever it holds.
    m_pauseSeitMs.reset();
    if (!gelesen.typFehler.isEmpty())
        return verworfen(gelesen.typFehler);
    if (!gelesen.katalog)
        return verworfen({});

    m_filter.wert = *gelesen.katalog;
    m_filter.zeitMs = m_clock.monotonicMs();
    m_filter.etag = antwort.etag;
    if (gelesen.umzug)
        m_umzug = *gelesen.umzug;
    return *gelesen.katalog;
}

QCoro::Task<> SportKalender::umziehen()
{
    co_await filter();
    if (!m_umzug)
        co_return;
    ProfileManager &profile = ProfileManager::instance();
    const SportLigen alt = profile.sportLigen();
    const std::optional<SportLigen> neu = m_umzug->anwenden(alt);
    if (!neu)
        co_return;
    CrashLog::note(QStringLiteral("SPORTUMZUG %1 -> %2").arg(sportLigenText(alt), sportLigenText(*neu)));
    QCoro::Task<> nachziehen = profile.sportLigenNachziehen(*neu);
    co_await std::move(nachziehen);
}

bool SportKalender::frisch(bool vorhanden, qint64 zeitMs, qint64 frischMs) const
{
    return vorhanden && m_clock.monotonicMs() - zeitMs < frischMs;
}

bool SportKalender::inPause() const
{
    return m_pauseSeitMs && m_clock.monotonicMs() - *m_pauseSeitMs < kPauseMs;
}

// Only a server that cannot be reached earns the pause; a server that answers badly is asked again next time.
void SportKalender::merke(const HttpFehler &fehler)
{
    switch (fehler.art) {
    case HttpFehlerArt::verbindung:
    case HttpFehlerArt::verbindungsTimeout:
    case HttpFehlerArt::empfangsTimeout:
        m_pauseSeitMs = m_clock.monotonicMs();
        m_pauseGrund = fehler.message;
        break;
    case HttpFehlerArt::status:
    case HttpFehlerArt::abgebrochen:
    case HttpFehlerArt::sonstiges:
        break;
    }
}

} // namespace tolvek
