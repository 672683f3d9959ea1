#pragma once

#include "features/live/epg_programme_search.h"

#include <QAbstractListModel>
#include <QIcon>

namespace tolvek {

/// The hits of a programme search for a list view: one line per programme, its title over
/// "<channel> • <start>–<end>", texts made only for the lines shown.
class EpgSearchHitsModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit EpgSearchHitsModel(QList<EpgSearchHit> hits, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<EpgSearchHit> m_hits;
    QIcon m_icon;
};

} // namespace tolvek
