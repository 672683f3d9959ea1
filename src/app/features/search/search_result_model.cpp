/*
 * Turns the state of a search into a flat list of display rows and serves them to the view.
 * zeilen() reads the state and builds the rows without touching a model; setZeilen() then swaps a
 * model's whole list in one reset. An area adds a block of header and rows or nothing at all, and
 * a single progress row closes the list while areas are pending. Views get text, keys and flags
 * through data() and flags(), while zeile() hands out the complete row.
 */
#include "features/search/search_result_model.h"

#include "features/search/global_search_state.h"
#include "features/shared/focus_node.h"
#include "l10n/app_localizations.h"

namespace tolvek {

QString suchBereichName(const L &l, SearchArea bereich)
{
    switch (bereich) {
    case SearchArea::vod:
        return l.navMovies();
    case SearchArea::series:
        return l.navSeries();
    case SearchArea::live:
        return l.navLive();
    case SearchArea::mediathek:
        return l.navMediathek();
    case SearchArea::private_:
        return l.navPrivate();
    case SearchArea::recordings:
        return l.navRecordings();
    }
    return {};
}

MaterialSymbol suchBereichSymbol(SearchArea bereich)
{
    switch (bereich) {
    case SearchArea::vod:
        return MaterialSymbol::movie;
    case SearchArea::series:
        return MaterialSymbol::videoLibrary;
    case SearchArea::live:
        return MaterialSymbol::liveTv;
    case SearchArea::mediathek:
        return MaterialSymbol::globe;
    case SearchArea::private_:
        return MaterialSymbol::folderSpecial;
    case SearchArea::recordings:
        return MaterialSymbol::record;
    }
    return MaterialSymbol::search;
}

QList<SuchZeile> SearchResultModel::zeilen(const GlobalSearchState &state, const L &l)
{
    QList<SuchZeile> zeilen;
    for (const SearchArea bereich : GlobalSearchState::kBereiche) {
        const QString name = suchBereichName(l, bereich);
        // A failure wins over hits: the area shows its plain name and the failure line, and the
        // rest of the loop is skipped.
        if (state.fehler().contains(bereich)) {
            zeilen.append({SuchZeile::Art::kopf, bereich, name, {}, {}, {}});
            zeilen.append({SuchZeile::Art::fehler, bereich, l.searchFailed(), {}, {}, {}});
            continue;
        }
        // value() gives an empty list for an area that has no entry, so areas still pending and
        // areas without hits are both left out here.
        const QList<SearchHit> treffer = state.treffer().value(bereich);
        if (treffer.isEmpty())
            continue;
        // The header counts every hit, not just the rows shown. With 73 hits it says 73, then come
        // 50 hit rows and a line for the other 23.
        zeilen.append({SuchZeile::Art::kopf, bereich, QStringLiteral("%1 (%2)").arg(name).arg(treffer.size()), {}, {}, {}});
        for (qsizetype i = 0; i < treffer.size() && i < kMaxTreffer; ++i) {
            const SearchHit &hit = treffer.at(i);
            const QString untertitel = hit.subtitle.value_or(QString());
            // The key names the place within the area, not the hit: counting starts at 0 again in
            // each block, and the first hit of another query gets the same key.
            zeilen.append({SuchZeile::Art::treffer, bereich, hit.title,
                           untertitel.isEmpty() ? name : name + QStringLiteral("  \u00B7  ") + untertitel, hit,
                           toString(bereich).section(u'.', 1).remove(u'_') + u'-' + QString::number(i)});
        }
        if (treffer.size() > kMaxTreffer)
            zeilen.append({SuchZeile::Art::mehr, bereich, l.searchMoreHits(treffer.size() - kMaxTreffer, name), {}, {}, {}});
    }
    // One row names all pending areas. Its bereich is merely the first of them.
    if (const QList<SearchArea> offen = state.offen(); !offen.isEmpty()) {
        QStringList namen;
        for (const SearchArea bereich : offen)
            namen << suchBereichName(l, bereich);
        zeilen.append({SuchZeile::Art::laeuft, offen.first(), l.searchRunning(namen.join(QStringLiteral(", "))), {}, {}, {}});
    }
    return zeilen;
}

void SearchResultModel::setZeilen(QList<SuchZeile> zeilen)
{
    // A reset makes views drop their current row and selection, and references from zeile() end
    // with the old list.
    beginResetModel();
    m_zeilen = std::move(zeilen);
    endResetModel();
}

int SearchResultModel::ersterTreffer() const
{
    // If the first area failed and the second has hits, the rows are header, failure, header, hit,
    // and the answer is 3.
    for (qsizetype i = 0; i < m_zeilen.size(); ++i)
        if (m_zeilen.at(i).art == SuchZeile::Art::treffer)
            return int(i);
    return -1;
}

int SearchResultModel::rowCount(const QModelIndex &parent) const
{
    // A list model has no children, so a valid parent must give 0.
    return parent.isValid() ? 0 : int(m_zeilen.size());
}

QVariant SearchResultModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_zeilen.size())
        return {};
    const SuchZeile &z = m_zeilen.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return z.text;
    case kRowKeyRole:
        // Empty for rows that are not hits.
        return z.schluessel;
    case Qt::ToolTipRole:
        return z.art == SuchZeile::Art::treffer ? QVariant(z.text) : QVariant();
    default:
        return {};
    }
}

Qt::ItemFlags SearchResultModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() >= m_zeilen.size())
        return Qt::NoItemFlags;
    if (m_zeilen.at(index.row()).art == SuchZeile::Art::treffer)
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Headers and notes are read, never chosen: the arrow keys pass over them.
    return Qt::NoItemFlags;
}

} // namespace tolvek
