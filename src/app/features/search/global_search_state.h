#pragma once

#include "core/search/global_search.h"
#include "core/utils/single_shot.h"

#include <QMap>
#include <QObject>
#include <array>
#include <functional>

namespace tolvek {

class Scheduler;

/// What the search screen knows of one query, without a window: when to search (half a second after the last change
/// of at least 2 characters, at once on submit or search-again), the six area searches side by side, and their
/// answers as they come: hits, failures and the areas still pending. Answers of an older query are dropped.
class GlobalSearchState : public QObject
{
    Q_OBJECT
public:
    using Suche = std::function<QCoro::Task<ProviderResult<QList<SearchHit>>>(SearchArea, QString)>;

    static constexpr qint64 kWarteMs = 500;
    static constexpr int kMindestZeichen = 2;
    /// The areas in the order of their blocks.
    static constexpr std::array kBereiche{SearchArea::vod,       SearchArea::series,   SearchArea::live,
                                          SearchArea::mediathek, SearchArea::private_, SearchArea::recordings};

    GlobalSearchState(Suche suche, Scheduler &scheduler, QObject *parent = nullptr);

    /// Every change of the field's text.
    void tippen(const QString &text);
    /// The keyboard's search action.
    void absenden(const QString &text);
    /// Searches `query` now in every area (also the search-again button).
    void starten(const QString &query);

    /// The query of the results, trimmed.
    const QString &query() const { return m_query; }
    bool genugZeichen() const { return m_query.size() >= kMindestZeichen; }
    /// The hits of the areas that have some.
    const QMap<SearchArea, QList<SearchHit>> &treffer() const { return m_treffer; }
    const QMap<SearchArea, QString> &fehler() const { return m_fehler; }
    /// The areas still searching, in block order.
    QList<SearchArea> offen() const;
    /// Every area answered without a hit or a failure.
    bool nichtsGefunden() const;
    /// The channels of every live hit, also those beyond the rows shown, and the place of `gewaehlt` among them
    /// (0 when it is not there).
    std::pair<QList<LiveChannel>, int> senderListe(const LiveChannel &gewaehlt) const;

signals:
    void geaendert();

private:
    QCoro::Task<> suchen(SearchArea bereich, QString query, int generation);
    /// Drops the hits and failures of the last query.
    void leeren();

    Suche m_suche;
    SingleShot m_warten;
    QString m_query;
    int m_generation = 0;
    QMap<SearchArea, QList<SearchHit>> m_treffer;
    /// The hits of earlier queries, freed once the current searches are done.
    QList<QMap<SearchArea, QList<SearchHit>>> m_alt;
    QMap<SearchArea, QString> m_fehler;
    QList<SearchArea> m_offen;
};

} // namespace tolvek
