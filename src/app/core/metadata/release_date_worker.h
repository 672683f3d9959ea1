#pragma once

#include "core/metadata/metadaten_sammler.h"
#include "core/models/vod_category.h"
#include "core/models/vod_item.h"
#include "core/utils/seam.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QSet>
#include <QString>

#include <memory>

namespace tolvek {

class ReleaseDateCache;

/// The film-data collector: looks up, for every film of the catalogue, the release date for the viewer's country,
/// the German age rating and the genres at the film-metadata service (never at the provider), and keeps them in the
/// release-date, age-rating and genre caches. Automatic passes work the first 400 films in working order.
class ReleaseDateWorker : public MetadatenSammler, public Seam<ReleaseDateWorker>
{
public:
    static constexpr int kFortschrittSchritt = 30;

    explicit ReleaseDateWorker(Umgebung umgebung = {});

    /// The process's collector, or the one a test installed.
    static ReleaseDateWorker &instance() { return Seam<ReleaseDateWorker>::instance(); }

    /// An automatic pass while the setting for automatic film data is on; nothing otherwise. Returns at once while
    /// a pass runs.
    QCoro::Task<> ensureStarted(QList<VodItem> films, std::shared_ptr<ReleaseDateCache> cache);
    /// A user-started pass over all films: stops a running pass, and works without waiting for playback to end.
    QCoro::Task<> runFull(QList<VodItem> films, std::shared_ptr<ReleaseDateCache> cache, QSet<QString> kino);

    /// The ids of the categories whose names say cinema or new releases ("Kino", "NEU IM …", "Latest").
    static QSet<QString> kinoKategorien(const QList<VodCategory> &categories);
    /// The films in working order: first those of `year` or of a cinema category, then the rest, each part newest
    /// addition first and films without an addition date last.
    static QList<VodItem> reihenfolge(const QList<VodItem> &films, int year, const QSet<QString> &kino);

private:
    /// False when another pass was running.
    QCoro::Task<bool> laufe(QList<VodItem> films, std::shared_ptr<ReleaseDateCache> cache, QSet<QString> kino,
                            bool manuell);
    bool brauchtArbeit(const VodItem &film) const;

    qint64 idAn(qsizetype index) const override;
    QCoro::Task<Nachschlag> nachschlagen(qsizetype index, TmdbClient client) override;
    QCoro::Task<> speichern() override;
    void abbruchNotieren(int done, int total) override;

    QList<VodItem> m_arbeit;
    std::shared_ptr<ReleaseDateCache> m_cache;
};

} // namespace tolvek
