/*
 * Serves categories as a flat list whose ticks come from a separate set of ids, so that categories
 * and selection can be set in either order.
 */
#include "features/settings/kategorie_haken_modell.h"

#include "features/shared/focus_node.h"

namespace tolvek {

void KategorieHakenModell::setKategorien(QList<VodCategory> kategorien)
{
    beginResetModel();
    m_kategorien = std::move(kategorien);
    endResetModel();
}

void KategorieHakenModell::setAngehakt(const QStringList &ids)
{
    m_angehakt = QSet<QString>(ids.begin(), ids.end());
    // Without rows the last index would be -1, so there is nothing to announce.
    if (!m_kategorien.isEmpty())
        emit dataChanged(index(0), index(int(m_kategorien.size()) - 1), {Qt::CheckStateRole});
}

int KategorieHakenModell::rowCount(const QModelIndex &parent) const
{
    // Entries of a flat list have no children.
    return parent.isValid() ? 0 : int(m_kategorien.size());
}

QVariant KategorieHakenModell::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_kategorien.size())
        return {};
    const VodCategory &k = m_kategorien.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return k.name;
    case kRowKeyRole:
        return k.id;
    case Qt::CheckStateRole:
        return m_angehakt.contains(k.id) ? Qt::Checked : Qt::Unchecked;
    case kAnzahlRolle:
        // An unknown number gives an invalid value, which a view can tell from a real 0.
        return k.count ? QVariant(*k.count) : QVariant();
    default:
        return {};
    }
}

} // namespace tolvek
