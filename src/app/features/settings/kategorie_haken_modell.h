#pragma once

#include "core/models/vod_category.h"

#include <QAbstractListModel>
#include <QSet>

namespace tolvek {

/// Categories as tick rows: the name, the category id as row key, a tick for the ids of the current selection and
/// the number of items where the provider gives one.
class KategorieHakenModell final : public QAbstractListModel
{
public:
    static constexpr int kAnzahlRolle = Qt::UserRole + 1;

    using QAbstractListModel::QAbstractListModel;

    void setKategorien(QList<VodCategory> kategorien);
    const QList<VodCategory> &kategorien() const { return m_kategorien; }
    /// The selection changed: every row may have a new tick.
    void setAngehakt(const QStringList &ids);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<VodCategory> m_kategorien;
    QSet<QString> m_angehakt;
};

} // namespace tolvek
