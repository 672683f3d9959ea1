#pragma once

#include <QAbstractListModel>
#include <QStringList>

#include <optional>

namespace tolvek {

/// The rows of the folder picker's list: "use this folder" while a folder is open, the parent folder when there is
/// one, the subfolders, and a row that says there are none (it cannot take the focus). Each row is named for focus
/// by `kRowKeyRole`: "ordner-nehmen", "ordner-eltern", "ordner-leer", or a subfolder's full path.
class OrdnerModell final : public QAbstractListModel
{
    Q_OBJECT
public:
    enum class Art { nehmen, eltern, ordner, leer, datei };
    /// The row's `Art` as an int.
    static constexpr int kArtRolle = Qt::UserRole + 1;

    explicit OrdnerModell(QObject *parent = nullptr);

    /// The texts of the fixed rows.
    void setTexte(const QString &nehmen, const QString &eltern, const QString &leer);
    /// Refills the list: `offen` whether a folder is open, its parent, its subfolders (full paths) and whether the
    /// row saying there are none shows. `dateien` (full paths) follow the folders; they can be chosen only when
    /// `dateienWaehlbar`.
    void setInhalt(bool offen, std::optional<QString> eltern, QStringList ordner, bool leerHinweis,
                   QStringList dateien = {}, bool dateienWaehlbar = false);

    Art art(const QModelIndex &index) const;
    /// The folder a row opens (the parent or a subfolder) or the file it is; empty for the other rows.
    QString pfad(const QModelIndex &index) const;
    /// The row of the subfolder `pfad`, or -1.
    int zeileVon(const QString &pfad) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    struct Zeile
    {
        Art art;
        QString pfad;
    };

    QList<Zeile> m_zeilen;
    bool m_dateienWaehlbar = false;
    QString m_nehmen;
    QString m_eltern;
    QString m_leer;
};

} // namespace tolvek
