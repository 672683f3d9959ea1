#pragma once

#include "core/models/epg_entry.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

// The file "epg_vorrat.json" of the programme-guide store, read and written as plain functions of their inputs,
// so that the store runs them in a worker thread on copies and the fuzz target runs them on any bytes.
namespace tolvek::epgdatei {

/// One channel's stored guide.
struct Aufzeichnung
{
    QList<EpgEntry> eintraege;
    /// When it was fetched, in milliseconds since the epoch; 0 or less when unknown.
    qint64 geholt = 0;
};

/// By stream id.
using Bestand = QHash<qint64, Aufzeichnung>;

/// The store keeps the guides of this many channels at most, those fetched last.
constexpr qsizetype kHoechstensSender = 1000;

struct Gelesen
{
    /// The file's access key when it is the current one; empty otherwise, and then nothing was taken.
    QString zugang;
    Bestand bestand;
};

/// The guides of the file text `text` when it belongs to the access `zugang`, without channels whose guide has
/// ended before `jetztMs`, and at most `kHoechstensSender` of them. One malformed value (a time that is no whole
/// number within 64 bits, a description that is no text, a title that is a list or object) empties it all.
/// Never throws.
Gelesen lesen(const QByteArray &text, const QString &zugang, qint64 jetztMs);

/// The file text of `bestand` under the access `zugang`: channels whose guide has ended before `jetztMs` are left
/// out, and so are entries that ended more than an hour before it.
QString schreiben(const QString &zugang, const Bestand &bestand, qint64 jetztMs);

/// Drops the channels fetched longest ago until at most `kHoechstensSender` remain.
void begrenzen(Bestand &bestand);

} // namespace tolvek::epgdatei
