/*
 * Serves a list of hits that is fixed at construction, so the model never has to announce changes
 * to its view; another result needs another model.
 */
#include "features/live/epg_search_hits_model.h"

#include "core/config/app_theme.h"
#include "features/live/programm_zeilen.h"
#include "features/shared/material_symbol.h"

namespace tolvek {

// The icon is made once and shared by all rows, in the text colour of that moment.
EpgSearchHitsModel::EpgSearchHitsModel(QList<EpgSearchHit> hits, QObject *parent)
    : QAbstractListModel(parent), m_hits(std::move(hits)),
      m_icon(materialIcon(MaterialSymbol::liveTv, AppAccent::textColor()))
{}

int EpgSearchHitsModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_hits.size());
}

QVariant EpgSearchHitsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_hits.size())
        return {};
    const EpgSearchHit &hit = m_hits.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return QString(hit.entry.title + u'\n' + hit.channel.name() + QStringLiteral(" • ") +
                       ProgrammZeilen::zeitspanne(hit.entry));
    case Qt::DecorationRole:
        return m_icon;
    default:
        return {};
    }
}

} // namespace tolvek
