#pragma once

#include "core/models/radio_station.h"

#include <QFile>
#include <QList>
#include <QStringList>

namespace tolvek::test {

/// A station named after its id; its address defaults to a loopback port where nothing listens.
inline RadioStation testSender(const QString &id, const QString &url = {}, const QString &group = {})
{
    RadioStation station;
    station.stationuuid = id;
    station.name = QStringLiteral("Sender ") + id;
    station.url = url.isEmpty() ? QStringLiteral("http://127.0.0.1:9/") + id : url;
    station.group = group;
    return station;
}

inline QStringList idsOf(const QList<RadioStation> &stations)
{
    QStringList ids;
    for (const RadioStation &station : stations)
        ids << station.stationuuid;
    return ids;
}

/// The file's bytes; empty when it cannot be read.
inline QByteArray dateiInhalt(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace tolvek::test
