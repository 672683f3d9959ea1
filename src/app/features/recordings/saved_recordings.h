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
/// their paths: files (index files ".meta.json" and the targets in `laufend`, with their ".part", left out) and
/// folders holding at least one file. For a child profile (`kind` its id) only the files it made, and the folders
/// holding one of them.
QCoro::Task<GespeicherteListe> gespeicherteLaden(QString ordner, std::optional<QString> kind, QSet<QString> laufend);

/// The files of a series folder in ascending order of their paths, without index files; any failure ends the list
/// with what was read.
QCoro::Task<QList<GespeicherteAufnahme>> folgenLaden(QString ordner);

/// Deletes a series folder's own video files and their index files, then the folder when nothing else is left in
/// it: never what else lies there (other documents, sub-folders). False when a file stayed.
QCoro::Task<bool> serieLoeschen(QString ordner);
/// Deletes one recording; its index entry stays. False when the file stayed.
QCoro::Task<bool> aufnahmeLoeschen(QString datei);

} // namespace tolvek
