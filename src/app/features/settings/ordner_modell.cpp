/*
 * Keeps the rows of a folder list in memory and answers a view's questions about them; the paths
 * come from the caller, and nothing here lists a directory. setInhalt() replaces the rows as a
 * whole, while setTexte() stores the labels apart from them, so the two can be called in either
 * order. The view then reads text, focus key, kind and flags from the same row list through data()
 * and flags().
 */
#include "features/settings/ordner_modell.h"

#include "features/shared/focus_node.h"

#include <QFileInfo>

namespace tolvek {

OrdnerModell::OrdnerModell(QObject *parent) : QAbstractListModel(parent) {}

void OrdnerModell::setTexte(const QString &nehmen, const QString &eltern, const QString &leer)
{
    m_nehmen = nehmen;
    m_eltern = eltern;
    m_leer = leer;
    // The labels are looked up when a row is read, so announcing a change is enough and the rows
    // stay. An empty list has no first or last row to name.
    if (!m_zeilen.isEmpty())
        emit dataChanged(index(0), index(int(m_zeilen.size()) - 1), {Qt::DisplayRole});
}

void OrdnerModell::setInhalt(bool offen, std::optional<QString> eltern, QStringList ordner, bool leerHinweis,
                             QStringList dateien, bool dateienWaehlbar)
{
    beginResetModel();
    m_zeilen.clear();
    m_dateienWaehlbar = dateienWaehlbar;
    if (offen)
        m_zeilen.append({Art::nehmen, {}});
    if (eltern)
        m_zeilen.append({Art::eltern, *eltern});
    // The list is this method's own copy, so its strings can be moved out.
    for (QString &pfad : ordner)
        m_zeilen.append({Art::ordner, std::move(pfad)});
    for (QString &pfad : dateien)
        m_zeilen.append({Art::datei, std::move(pfad)});
    if (leerHinweis)
        m_zeilen.append({Art::leer, {}});
    endResetModel();
}

OrdnerModell::Art OrdnerModell::art(const QModelIndex &index) const
{
    // An index past the end counts as leer, which flags() turns into a row that cannot be chosen.
    return index.isValid() && index.row() < m_zeilen.size() ? m_zeilen[index.row()].art : Art::leer;
}

QString OrdnerModell::pfad(const QModelIndex &index) const
{
    return index.isValid() && index.row() < m_zeilen.size() ? m_zeilen[index.row()].pfad : QString();
}

int OrdnerModell::zeileVon(const QString &pfad) const
{
    // Rows of other kinds are skipped, so a parent or file with the same path is not found.
    for (qsizetype i = 0; i < m_zeilen.size(); ++i)
        if (m_zeilen[i].art == Art::ordner && m_zeilen[i].pfad == pfad)
            return int(i);
    return -1;
}

int OrdnerModell::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_zeilen.size());
}

QVariant OrdnerModell::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_zeilen.size())
        return {};
    const Zeile &zeile = m_zeilen[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        switch (zeile.art) {
        case Art::nehmen:
            return m_nehmen;
        case Art::eltern:
            return m_eltern;
        case Art::ordner:
        case Art::datei:
            // For example /media/filme is shown as filme, while the whole path stays the focus
            // key.
            return QFileInfo(zeile.pfad).fileName();
        case Art::leer:
            return m_leer;
        }
        return {};
    case kRowKeyRole:
        switch (zeile.art) {
        case Art::nehmen:
            return QStringLiteral("ordner-nehmen");
        case Art::eltern:
            return QStringLiteral("ordner-eltern");
        case Art::ordner:
        case Art::datei:
            return zeile.pfad;
        case Art::leer:
            return QStringLiteral("ordner-leer");
        }
        return {};
    case kArtRolle:
        return int(zeile.art);
    default:
        return {};
    }
}

Qt::ItemFlags OrdnerModell::flags(const QModelIndex &index) const
{
    const Art a = art(index);
    if (a == Art::leer)
        return Qt::ItemNeverHasChildren;
    // A file shown while a folder is picked is seen but cannot be chosen.
    if (a == Art::datei && !m_dateienWaehlbar)
        return Qt::ItemNeverHasChildren;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

} // namespace tolvek
