#pragma once

#include "core/search/global_search.h"
#include "features/shared/material_symbol.h"

#include <QAbstractListModel>
#include <optional>

namespace tolvek {

class GlobalSearchState;
class L;

/// The name of an area on the search screen ("Movies", "Live TV", …) and its icon.
QString suchBereichName(const L &l, SearchArea bereich);
MaterialSymbol suchBereichSymbol(SearchArea bereich);

/// One line of the search results.
struct SuchZeile
{
    enum class Art
    {
        /// An area's header: icon and "<name> (<hits>)", or only the name above its failure.
        kopf,
        treffer,
        /// "… and <n> more in <name>".
        mehr,
        fehler,
        /// The areas still searching, with a small progress mark.
        laeuft,
    };
    Art art = Art::kopf;
    SearchArea bereich = SearchArea::vod;
    QString text;
    /// For a hit: "<area>  ·  <subtitle>", or only the area's name.
    QString zweite;
    std::optional<SearchHit> treffer;
    /// A hit's row key: the area and its place, "vod-0".
    QString schluessel;
};

/// The result list of the search screen: the blocks of the areas in their order, each with at most 50 hits, then the
/// line of the areas still searching. Only hits can be chosen.
class SearchResultModel : public QAbstractListModel
{
    Q_OBJECT
public:
    static constexpr int kMaxTreffer = 50;

    using QAbstractListModel::QAbstractListModel;

    /// The lines for what `state` holds now.
    static QList<SuchZeile> zeilen(const GlobalSearchState &state, const L &l);

    void setZeilen(QList<SuchZeile> zeilen);
    const SuchZeile &zeile(int row) const { return m_zeilen.at(row); }
    /// The row of the first hit; -1 without one.
    int ersterTreffer() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    QList<SuchZeile> m_zeilen;
};

} // namespace tolvek
