#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace tolvek {

/// One row of the saved recordings: a file with what the index knows of it, or a folder of a downloaded series
/// with the cover of its first file and the number of its files.
struct GespeicherteAufnahme
{
    QString pfad;
    bool ordner = false;
    std::optional<QString> cover;
    std::optional<int> dur;
    std::optional<int> fsk;
    int anzahl = 0;
};

/// The saved list, or why the recordings folder could not be read.
struct GespeicherteListe
{
    QList<GespeicherteAufnahme> eintraege;
    std::optional<QString> fehler;
};

/// The direct entries of the recordings folder `ordner`, listed off the interface thread in descending order of
/// their paths: the recordings (files the recordings index knows or that carry an index file ".meta.json" of ours;
/// never index files, the ".part" files of downloads or the targets in `laufend`) and the folders holding at least
/// one. For a child profile (`kind` its id) only the files it made, and the folders holding one of them.
QCoro::Task<GespeicherteListe> gespeicherteLaden(QString ordner, std::optional<QString> kind, QSet<QString> laufend);

/// The recordings of a series folder (as above) in ascending order of their paths; any failure ends the list with
/// what was read.
QCoro::Task<QList<GespeicherteAufnahme>> folgenLaden(QString ordner);

/// Deletes a series folder's recordings (as above) and their index files, then the folder when nothing else is left
/// in it: never what else lies there (the user's own videos and documents, sub-folders). False when a file stayed.
QCoro::Task<bool> serieLoeschen(QString ordner);
/// Deletes one recording; its index entry stays. False when the file stayed.
QCoro::Task<bool> aufnahmeLoeschen(QString datei);

} // namespace tolvek
