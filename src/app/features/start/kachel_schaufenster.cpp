#include "features/start/kachel_schaufenster.h"

#include "core/diagnostics/crash_log.h"
#include "core/metadata/fsk_cache.h"
#include "core/metadata/new_items_tracker.h"
#include "core/profiles/kids_filter.h"
#include "core/utils/clock.h"

#include <QDateTime>
#include <QHash>

#include <algorithm>
#include <stdexcept>

namespace tolvek {

namespace {

bool kachelFilmErlaubt(const VodItem &film, const Profile &profil)
{
    return !film.icon().value_or(QString()).isEmpty() && !film.adult() &&
           KidsFilter::allowsRating(profil, FskCache::instance().movieFsk(film.streamId()));
}

template <typename T> QList<T> kachelKuerzen(QList<T> liste)
{
    if (liste.size() > KachelSchaufenster::kHoechstens)
        liste.resize(KachelSchaufenster::kHoechstens);
    return liste;
}

QString kachelZwei(int wert)
{
    return QStringLiteral("%1").arg(wert, 2, 10, QLatin1Char('0'));
}

} // namespace

double kachelFortschritt(const MediaProgress &fortschritt)
{
    return fortschritt.dur < 1 ? 0.0 : double(fortschritt.pos) / double(fortschritt.dur);
}

QString kachelUhrzeit(const QDateTime &zeit)
{
    return kachelZwei(zeit.time().hour()) + QLatin1Char(':') + kachelZwei(zeit.time().minute());
}

QString kachelDatum(const QDateTime &zeit)
{
    const QDate tag = zeit.date();
    return kachelZwei(tag.day()) + QLatin1Char('.') + kachelZwei(tag.month()) + QLatin1Char('.') +
           QString::number(tag.year());
}

QCoro::Task<std::optional<KachelSchaufenster>>
kachelSchaufensterLaden(StartQuelle quelle, std::function<LinkedHash<qint64, MediaProgress>()> offen, Profile profil,
                        QString konto, const Clock *clock, QPointer<QObject> seite)
{
    const std::chrono::milliseconds fenster = profil.startFenster();
    NewItemsTracker &tracker = NewItemsTracker::instance();
    QList<KachelWeiter> weiter;
    QList<VodItem> neueFilme;
    try {
        const ProviderResult<QList<VodItem>> filme = co_await quelle.filme();
        if (!seite)
            co_return std::nullopt;
        if (!filme.ok())
            throw std::runtime_error(filme.error->message.toStdString());
        const LinkedHash<qint64, MediaProgress> unfertig = offen ? offen() : LinkedHash<qint64, MediaProgress>();
        QHash<qint64, std::optional<QDateTime>> hinzu;
        hinzu.reserve(filme.value.size());
        for (const VodItem &film : filme.value)
            hinzu.insert(film.streamId(), film.added());
        co_await tracker.syncVod(std::move(hinzu), konto, true);
        if (!seite)
            co_return std::nullopt;
        const qint64 jetzt = clock->nowMs();
        for (const VodItem &film : filme.value) {
            if (!kachelFilmErlaubt(film, profil))
                continue;
            if (const MediaProgress *stand = unfertig.find(film.streamId()))
                weiter.append({film, *stand});
            if (NewItemsTracker::isFresh(tracker.firstSeenMovie(film.streamId()), jetzt, fenster))
                neueFilme.append(film);
        }
    } catch (const std::exception &e) {
        // Without the film list nothing below the tiles is shown.
        CrashLog::note(QStringLiteral("Kachelstart: Filme nicht geladen: ") + QString::fromUtf8(e.what()));
        co_return KachelSchaufenster{};
    }
    std::stable_sort(weiter.begin(), weiter.end(),
                     [](const KachelWeiter &a, const KachelWeiter &b) { return a.fortschritt.at > b.fortschritt.at; });
    std::stable_sort(neueFilme.begin(), neueFilme.end(), [&tracker](const VodItem &a, const VodItem &b) {
        return tracker.firstSeenMovie(a.streamId()) > tracker.firstSeenMovie(b.streamId());
    });

    QList<SeriesItem> neueSerien;
    try {
        const ProviderResult<QList<SeriesItem>> serien = co_await quelle.serien();
        if (!seite)
            co_return std::nullopt;
        if (!serien.ok())
            throw std::runtime_error(serien.error->message.toStdString());
        QHash<qint64, QString> staende = serienStaende(serien.value);
        co_await tracker.syncSeries(std::move(staende), konto, true);
        if (!seite)
            co_return std::nullopt;
        const qint64 jetzt = clock->nowMs();
        for (const SeriesItem &serie : serien.value) {
            if (serie.cover().value_or(QString()).isEmpty() ||
                !KidsFilter::allowsRating(profil, FskCache::instance().seriesFsk(serie.seriesId())) ||
                !NewItemsTracker::isFresh(tracker.firstSeenSeries(serie.seriesId()), jetzt, fenster))
                continue;
            neueSerien.append(serie);
        }
        std::stable_sort(neueSerien.begin(), neueSerien.end(), [&tracker](const SeriesItem &a, const SeriesItem &b) {
            return tracker.firstSeenSeries(a.seriesId()) > tracker.firstSeenSeries(b.seriesId());
        });
    } catch (const std::exception &e) {
        // The series row stays empty; the films are shown.
        CrashLog::note(QStringLiteral("Kachelstart: Serien nicht geladen: ") + QString::fromUtf8(e.what()));
        neueSerien.clear();
    }

    KachelSchaufenster ergebnis;
    // The hero is looked for over the whole list, not only the entries the row keeps.
    const auto mitText = std::find_if(neueFilme.cbegin(), neueFilme.cend(), [](const VodItem &film) {
        return !film.synopsis().value_or(QString()).isEmpty();
    });
    if (mitText != neueFilme.cend())
        ergebnis.held = *mitText;
    else if (!neueFilme.isEmpty())
        ergebnis.held = neueFilme.first();
    ergebnis.weiter = kachelKuerzen(std::move(weiter));
    ergebnis.neueFilme = kachelKuerzen(std::move(neueFilme));
    ergebnis.neueSerien = kachelKuerzen(std::move(neueSerien));
    co_return ergebnis;
}

} // namespace tolvek
