/*
 * Gathers and describes the boards of the showcase page. tafelnSammeln waits for the rating cache,
 * then the films, then the series; it filters each list by profile and freshness, pairs what
 * passes with a time, sorts by it and cuts the list. After each wait it gives up with nullopt if
 * the page is gone. linienName, laufzeitText and kartenMass compute from their arguments alone.
 */
#include "features/start/start_tafeln.h"

#include "core/config/app_settings.h"
#include "core/diagnostics/crash_log.h"
#include "core/metadata/fsk_cache.h"
#include "core/metadata/new_items_tracker.h"
#include "core/utils/clock.h"

#include <QRegularExpression>

#include <algorithm>

namespace tolvek {

namespace {

// A board with its sort key in ms since the epoch; the key is dropped once the order is settled.
struct GesammelteTafel
{
    Tafel tafel;
    qint64 zeitMs;
};

// An empty filter admits everything, even items without a category; a filled one rejects those.
bool inKategorien(const std::optional<QString> &kategorie, const QStringList &erlaubt)
{
    return erlaubt.isEmpty() || (kategorie && erlaubt.contains(*kategorie));
}

} // namespace

// The prefix keeps a film and a series with the same number apart: 7 gives "v7" or "s7".
QString Tafel::schluessel() const
{
    if (const SeriesItem *s = serie())
        return QStringLiteral("s%1").arg(s->seriesId());
    return QStringLiteral("v%1").arg(film()->streamId());
}

std::optional<int> Tafel::fsk() const
{
    if (const SeriesItem *s = serie())
        return FskCache::instance().seriesFsk(s->seriesId());
    return FskCache::instance().movieFsk(film()->streamId());
}

QString Tafel::titel() const
{
    return film() ? film()->title() : serie()->title();
}

QString Tafel::bild() const
{
    return (film() ? film()->icon() : serie()->cover()).value_or(QString());
}

QString Tafel::beschreibung() const
{
    return (film() ? film()->synopsis() : serie()->plot()).value_or(QString()).trimmed();
}

std::optional<int> Tafel::jahr() const
{
    return film() ? film()->year() : serie()->year();
}

std::optional<double> Tafel::bewertung() const
{
    return film() ? film()->rating() : serie()->rating();
}

// Profile and account are taken by value because the coroutine outlives the call. `clock` is read
// after the waits and has no guard like `seite`, so it must live until the task ends.
QCoro::Task<std::optional<QList<Tafel>>> tafelnSammeln(StartQuelle quelle, Profile profil, QString konto,
                                                       const Clock *clock, QPointer<QObject> seite,
                                                       std::function<void(StartSchritt)> schritt)
{
    const auto melden = [&schritt](StartSchritt s) {
        if (schritt)
            schritt(s);
    };
    // What was gathered before a failure is still shown.
    const auto abgebrochen = [](const ProviderError &fehler) {
        CrashLog::note(QStringLiteral("Startseite: Laden abgebrochen: ") + fehler.message);
    };
    const std::chrono::milliseconds fenster = profil.startFenster();
    NewItemsTracker &tracker = NewItemsTracker::instance();
    QList<GesammelteTafel> gesammelt;
    co_await FskCache::instance().init();
    if (!seite)
        co_return std::nullopt;
    // A failed film list also skips the series request; the films it did deliver still go through
    // the loop below.
    bool weiter = true;
    if (profil.startFilme) {
        melden(StartSchritt::filme);
        const std::optional<ProviderResult<QList<VodItem>>> filme = co_await startFilmeHolen(quelle, konto, seite);
        if (!filme)
            co_return std::nullopt;
        weiter = filme->ok();
        if (!weiter)
            abgebrochen(*filme->error);
        // Read after the wait, so the age is measured when the list is there, not when it was
        // requested.
        const qint64 jetzt = clock->nowMs();
        for (const VodItem &film : filme->value) {
            if (!startFilmZeigbar(film, profil) || !inKategorien(film.categoryId(), profil.startFilmKategorien) ||
                !NewItemsTracker::isFresh(tracker.firstSeenMovie(film.streamId()), jetzt, fenster))
                continue;
            // Freshness is judged by first sight alone, the order by the provider's date if there
            // is one. A film added last year but first seen today passes and sorts behind today's
            // series.
            const std::optional<QDateTime> added = film.added();
            gesammelt.append(
                {Tafel(film), added ? added->toMSecsSinceEpoch() : tracker.firstSeenMovie(film.streamId())});
        }
    }
    if (weiter && profil.startSerien) {
        melden(StartSchritt::serien);
        const std::optional<ProviderResult<QList<SeriesItem>>> serien = co_await startSerienHolen(quelle, konto, seite);
        if (!serien)
            co_return std::nullopt;
        if (!serien->ok())
            abgebrochen(*serien->error);
        const qint64 jetzt = clock->nowMs();
        for (const SeriesItem &serie : serien->value) {
            const qint64 gesehen = tracker.firstSeenSeries(serie.seriesId());
            if (!startSerieZeigbar(serie, profil) || !inKategorien(serie.categoryId(), profil.startSerienKategorien) ||
                !NewItemsTracker::isFresh(gesehen, jetzt, fenster))
                continue;
            gesammelt.append({Tafel(serie), gesehen});
        }
    }
    // Stable, so boards with equal times keep their gathering order: films before series.
    std::stable_sort(gesammelt.begin(), gesammelt.end(),
                     [](const GesammelteTafel &a, const GesammelteTafel &b) { return a.zeitMs > b.zeitMs; });
    QList<Tafel> tafeln;
    for (qsizetype i = 0; i < gesammelt.size() && i < kHoechstensTafeln; ++i)
        tafeln.append(gesammelt[i].tafel);
    co_return tafeln;
}

QString linienName(const AppSettings &settings)
{
    for (const PlaylistEintrag &eintrag : settings.playlists) {
        if (eintrag.value(QStringLiteral("id")) != settings.activePlaylistId)
            continue;
        const QString name = eintrag.value(QStringLiteral("name")).trimmed();
        if (!name.isEmpty())
            return name;
        // The active playlist has a blank name: stop searching and fall back to the address.
        break;
    }
    const QString adresse = settings.hauptAdresseFuerKunde();
    if (!adresse.isEmpty() && adresse == settings.xtreamHost) {
        static const QRegularExpression schema(QStringLiteral("^https?://"), QRegularExpression::CaseInsensitiveOption);
        QString ohne = adresse;
        ohne.remove(schema);
        // Cuts from the first colon, so "host:8080" becomes "host". A colon in front would leave
        // an empty name, so then the text stays whole.
        const qsizetype doppelpunkt = ohne.indexOf(QLatin1Char(':'));
        return doppelpunkt >= 1 ? ohne.left(doppelpunkt) : ohne;
    }
    if (!adresse.isEmpty())
        return adresse;
    return settings.xtreamUsername.text();
}

std::optional<QString> laufzeitText(std::optional<int> sekunden)
{
    if (!sekunden || *sekunden <= 0)
        return std::nullopt;
    // Seconds are cut off, not rounded: 5400 gives "1 h 30 min", 3659 gives "1 h" and 59 gives "0
    // min".
    const int stunden = *sekunden / 3600;
    const int minuten = (*sekunden % 3600) / 60;
    if (stunden < 1)
        return QStringLiteral("%1 min").arg(minuten);
    if (minuten < 1)
        return QStringLiteral("%1 h").arg(stunden);
    return QStringLiteral("%1 h %2 min").arg(stunden).arg(minuten);
}

KartenMass kartenMass(qreal hoehe, qreal breite)
{
    const qreal h = std::clamp<qreal>(hoehe, 120, 520);
    KartenMass mass;
    // The panel needs 300 beside a 2:3 poster. At height 300 the poster is 200 wide, so any width
    // below 500 stacks them.
    if (breite < h * 2 / 3 + 300) {
        mass.schmal = true;
        const qreal p = std::clamp<qreal>(hoehe * 0.4, 90, 420);
        mass.plakat = QSizeF(p * 2 / 3, p);
        // Height 600 and width 200 give a poster of 160 x 240, wider than the allowed 120, so it
        // becomes 120 x 180. The factors 0.6 and 0.9 keep the 2:3 shape.
        if (mass.plakat.width() > breite * 0.6)
            mass.plakat = QSizeF(breite * 0.6, breite * 0.9);
        return mass;
    }
    mass.plakat = QSizeF(h * 2 / 3, h);
    mass.kompakt = hoehe < 300;
    return mass;
}

} // namespace tolvek
