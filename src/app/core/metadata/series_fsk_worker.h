#pragma once

#include "core/metadata/metadaten_sammler.h"
#include "core/models/series_item.h"
#include "core/utils/observable.h"
#include "core/utils/seam.h"

#include <QCoro/QCoroTask>
#include <QList>

namespace tolvek {

/// The series age-rating collector: looks up the German age rating of every series of the catalogue at the
/// film-metadata service and keeps it in the age-rating cache. `generation` rises whenever new ratings may show, so
/// that the series list filters again.
class SeriesFskWorker : public MetadatenSammler, public Seam<SeriesFskWorker>
{
public:
    static constexpr int kFortschrittSchritt = 20;

    explicit SeriesFskWorker(Umgebung umgebung = {});

    /// The process's collector, or the one a test installed.
    static SeriesFskWorker &instance() { return Seam<SeriesFskWorker>::instance(); }

    Observable<int> &generation() { return m_generation; }

    /// An automatic pass; returns at once while a pass runs.
    QCoro::Task<> ensureStarted(QList<SeriesItem> series);
    /// A user-started pass over all series: stops a running pass, and works without waiting for playback to end.
    QCoro::Task<> runFull(QList<SeriesItem> series);

private:
    /// False when another pass was running.
    QCoro::Task<bool> laufe(QList<SeriesItem> series, bool manuell);

    qint64 idAn(qsizetype index) const override;
    QCoro::Task<Nachschlag> nachschlagen(qsizetype index, TmdbClient client) override;
    QCoro::Task<> speichern() override;
    void abbruchNotieren(int done, int total) override;
    void ergebnisseSichtbar() override;

    Observable<int> m_generation{0};
    QList<SeriesItem> m_arbeit;
};

} // namespace tolvek
