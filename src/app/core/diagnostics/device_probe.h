#pragma once

#include "core/utils/seam.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QStringList>
#include <QVariantMap>
#include <optional>

namespace tolvek {

/// How earlier runs of the process ended and the memory situation of the device, with their log lines. The platform
/// side is the plain default of this platform, which records no exits and knows no memory facts; the formatters and
/// judges work on any given record or facts map.
class DeviceProbe : public Seam<DeviceProbe>
{
public:
    virtual ~DeviceProbe() = default;

    /// The exit records of earlier runs, newest first; none here.
    virtual QCoro::Task<QList<QVariantMap>> exitReasons() { co_return QList<QVariantMap>{}; }
    /// The newest exit record, or nothing.
    virtual QCoro::Task<std::optional<QVariantMap>> lastExit();
    /// The log lines of the stack of the last failure that the platform kept; none here.
    virtual QCoro::Task<QStringList> absturzStapel() { co_return QStringList{}; }
    /// The log lines of what a background service of the platform wrote down; none here.
    virtual QCoro::Task<QStringList> dienstNotizen() { co_return QStringList{}; }
    /// The memory facts ("totalPssMb", "geraeteKlasseMb", "availMb", ...); empty here.
    virtual QCoro::Task<QVariantMap> memory() { co_return QVariantMap{}; }
    /// `memoryLineAus` of the facts.
    QCoro::Task<QString> memoryLine();

    /// Whether the record's "reason" is one of the failure codes 2, 3, 4, 5, 6, 9.
    static bool istAusfall(const QVariantMap &record);
    /// Ended for low memory while the process itself was small (below 250 MB, unknown counting as 0).
    static bool fremderSpeicherdruck(const QVariantMap &record);
    /// "rssKb" in whole MB, rounded; 0 unless it is a positive integer.
    static qint64 rssMb(const QVariantMap &record);
    /// "LETZTES ENDE ..." with the description and the trimmed stack when the record has them.
    static QString exitLine(const QVariantMap &record);
    /// "SPEICHER-STAND ..." of the facts; "SPEICHER-STAND nicht verfuegbar" for none.
    static QString memoryLineAus(const QVariantMap &facts);
};

} // namespace tolvek
