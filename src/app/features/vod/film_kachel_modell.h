#pragma once

#include "core/models/vod_item.h"

#include <QAbstractListModel>
#include <QList>

namespace tolvek {

/// Films as tiles of a grid: the name, the year and the cover address of each; its row key is "film-<stream id>".
class FilmKachelModell : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Rolle { JahrRolle = Qt::UserRole + 1, CoverRolle };

    explicit FilmKachelModell(QObject *parent = nullptr);

    void setFilme(QList<VodItem> filme);
    const QList<VodItem> &filme() const { return m_filme; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<VodItem> m_filme;
};

} // namespace tolvek
