/*
 * Gathers the content below the start tiles in one coroutine: films first, then series, filtered
 * by the profile and, for the new ones, by when the tracker first saw them. Either wait can end
 * with nothing, which stops the run without a result. The rows are sorted at full length, the hero
 * is picked from the new films, and the rows are cut last. The small functions turn progress and
 * local time into display values.
 */
#include "features/start/kachel_schaufenster.h"

#include "core/diagnostics/crash_log.h"
#include "core/metadata/new_items_tracker.h"
#include "core/utils/clock.h"

#include <QDateTime>

#include <algorithm>

namespace tolvek {

namespace {

template <typename T> QList<T> kachelKuerzen(QList<T> liste)
{
    if (liste.size() > KachelSchaufenster::kHoechstens)
        liste.resize(KachelSchaufenster::kHoechstens);
    return liste;
}

// Pads to two digits: 7 becomes "07", 12 stays "12".
QString kachelZwei(int wert)
{
    return QStringLiteral("%1").arg(wert, 2, 10, QLatin1Char('0'));
}

} // namespace

// A duration below 1 gives 0, which avoids a division by zero; position 30 of duration 120 gives
// 0.25.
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
    const std::optional<ProviderResult<QList<VodItem>>> filme = co_await startFilmeHolen(quelle, konto, seite);
    if (!filme)
        co_return std::nullopt;
    if (!filme->ok()) {
        // Without the film list nothing below the tiles is shown.
        CrashLog::note(QStringLiteral("Kachelstart: Filme nicht geladen: ") + filme->error->message);
        co_return KachelSchaufenster{};
    }
    // Asked after the wait, so progress made while the films loaded counts. Without a callback
    // there is nothing to continue.
    const LinkedHash<qint64, MediaProgress> unfertig = offen ? offen() : LinkedHash<qint64, MediaProgress>();
    QList<KachelWeiter> weiter;
    QList<VodItem> neueFilme;
    const qint64 filmeJetzt = clock->nowMs();
    for (const VodItem &film : filme->value) {
        if (!startFilmZeigbar(film, profil))
            continue;
        // A film that was started and is also fresh enters both rows.
        if (const MediaProgress *stand = unfertig.find(film.streamId()))
            weiter.append({film, *stand});
        if (NewItemsTracker::isFresh(tracker.firstSeenMovie(film.streamId()), filmeJetzt, fenster))
            neueFilme.append(film);
    }
    // The largest `at` comes first; entries with equal values keep the order of the film list.
    std::stable_sort(weiter.begin(), weiter.end(),
                     [](const KachelWeiter &a, const KachelWeiter &b) { return a.fortschritt.at > b.fortschritt.at; });
    std::stable_sort(neueFilme.begin(), neueFilme.end(), [&tracker](const VodItem &a, const VodItem &b) {
        return tracker.firstSeenMovie(a.streamId()) > tracker.firstSeenMovie(b.streamId());
    });

    QList<SeriesItem> neueSerien;
    const std::optional<ProviderResult<QList<SeriesItem>>> serien = co_await startSerienHolen(quelle, konto, seite);
    if (!serien)
        co_return std::nullopt;
    if (!serien->ok()) {
        // The series row stays empty; the films are shown.
        CrashLog::note(QStringLiteral("Kachelstart: Serien nicht geladen: ") + serien->error->message);
    }
    // Read anew, since the wait for the series may have taken time.
    const qint64 serienJetzt = clock->nowMs();
    for (const SeriesItem &serie : serien->value)
        if (startSerieZeigbar(serie, profil) &&
            NewItemsTracker::isFresh(tracker.firstSeenSeries(serie.seriesId()), serienJetzt, fenster))
            neueSerien.append(serie);
    std::stable_sort(neueSerien.begin(), neueSerien.end(), [&tracker](const SeriesItem &a, const SeriesItem &b) {
        return tracker.firstSeenSeries(a.seriesId()) > tracker.firstSeenSeries(b.seriesId());
    });

    KachelSchaufenster ergebnis;
    // The hero is looked for over the whole list, not only the entries the row keeps.
    const auto mitText = std::find_if(neueFilme.cbegin(), neueFilme.cend(), [](const VodItem &film) {
        return !film.synopsis().value_or(QString()).isEmpty();
    });
    if (mitText != neueFilme.cend())
        ergebnis.held = *mitText;
    else if (!neueFilme.isEmpty())
        ergebnis.held = neueFilme.first();
    // Cut only now: if only the 25th of 30 new films has a synopsis, it still becomes the hero
    // although the row ends at 20.
    ergebnis.weiter = kachelKuerzen(std::move(weiter));
    ergebnis.neueFilme = kachelKuerzen(std::move(neueFilme));
    ergebnis.neueSerien = kachelKuerzen(std::move(neueSerien));
    co_return ergebnis;
}

} // namespace tolvek
