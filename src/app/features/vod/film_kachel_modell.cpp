/*
 * Holds a list of films for a view and answers its roles with text; setFilme() replaces the whole
 * list in a model reset, so views start over with their current index.
 */
#include "features/vod/film_kachel_modell.h"

#include "features/shared/focus_node.h"

namespace tolvek {

FilmKachelModell::FilmKachelModell(QObject *parent) : QAbstractListModel(parent) {}

void FilmKachelModell::setFilme(QList<VodItem> filme)
{
    beginResetModel();
    m_filme = std::move(filme);
    endResetModel();
}

int FilmKachelModell::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_filme.size());
}

QVariant FilmKachelModell::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_filme.size())
        return {};
    const VodItem &film = m_filme.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return film.title();
    case JahrRolle:
        // The year is optional; a dash stands in for a missing one.
        return film.year() ? QString::number(*film.year()) : QStringLiteral("—");
    case CoverRolle:
        return film.icon().value_or(QString());
    case kRowKeyRole:
        // Built from the stream id, not the row: id 42 gives "film-42" wherever the film stands in
        // the list.
        return QStringLiteral("film-%1").arg(film.streamId());
    default:
        return {};
    }
}

} // namespace tolvek
